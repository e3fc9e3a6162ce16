#!/bin/bash
# standalone-jack.sh [APP] [WORKDIR]: the standalone app on a JACK server
# (jackd's dummy backend: no sound card needed) as the README describes it:
# the app started with JACK chosen as its audio system (written into its
# settings file, as Options → Audio/MIDI Settings leaves it) must appear as a
# JACK client with its ports, and keep running. Under Xvfb on display :74.
# JUCE's JACK client joins the default server only (it does not follow
# JACK_DEFAULT_SERVER), so the check starts one and refuses to run while
# another is up. Not part of the test command.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app=$(readlink -f "${1:-$here/../../build/Velloran_artefacts/Release/Standalone/Velloran}")
w=$(mkdir -p "${2:-$(mktemp -d)}" && cd "${2:-.}" && pwd)
display=:74
unset JACK_DEFAULT_SERVER
if jack_lsp >/dev/null 2>&1; then echo "a JACK server is running already: not disturbing it"; exit 2; fi
mkdir -p "$w/home/.config"
cat > "$w/home/.config/Velloran.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>
  </VALUE>
</PROPERTIES>
XML
Xvfb $display -screen 0 1280x800x24 -noreset >"$w/xvfb.log" 2>&1 & xpid=$!
JACK_NO_AUDIO_RESERVATION=1 jackd -d dummy -r 48000 -p 256 >"$w/jackd.log" 2>&1 & jpid=$!
sleep 2
DISPLAY=$display HOME="$w/home" "$app" >"$w/app.log" 2>&1 & apid=$!
trap 'kill $apid 2>/dev/null; sleep 1; kill $jpid $xpid 2>/dev/null || true' EXIT
ports=""
for _ in $(seq 1 40); do
  sleep 1
  ports=$(jack_lsp 2>/dev/null | grep -i velloran || true)
  [ -n "$ports" ] && break
done
echo "JACK ports of the app:"
echo "${ports:-  (none)}"
# It keeps running on JACK's clock for a while.
sleep 5
kill -0 $apid 2>/dev/null || { echo "FAILED: the app ended"; exit 1; }
DISPLAY=$display import -window root "$w/app.png" 2>/dev/null || true
[ -n "$ports" ] || { echo "FAILED: the app is not a JACK client"; exit 1; }
echo "the app runs on JACK (screenshot $w/app.png)"
