# Sourced by the scripts that open windows. `ensuredisplay`: without a display,
# runs Xvfb (Mesa's software renderer gives a GL 3.2 core context) on a free
# display number, exports DISPLAY, and stops it by its process id when the
# calling script exits. -noreset: without it the server resets whenever its
# last client leaves, and refuses connections for that moment; tests that come
# and go in parallel then found no display now and then (a skipped test, or a
# plug-in whose own connection failed while its host's window opened).
ensuredisplay() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      xvfbpid=$!
      trap 'kill "$xvfbpid" 2>/dev/null || true' EXIT
      for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
      done
      export DISPLAY=":$n"
      echo "== Xvfb on $DISPLAY (pid $xvfbpid)" >&2
      return 0
    fi
  done
}
