#!/usr/bin/env bash
# Real-host check of the LV2 plug-in in Ardour 7's command-line tools (not part
# of the test command; needs Debian's ardour package and the shared session
# in ../../../../shared/ardour or $ARDOUR_SCRIPTS).
#
#   tests/lv2host/ardour/run.sh [earlier bundle folder]
#
# 1. tests/hosts/ardour-reopen.sh LV2: program "room", then Wet 0.8 and
#    Length 0.7 set on Ardour's controls, saved; reopened and saved three
#    times: Ardour's view must keep 0.8 and 0.7.
# 2. with an earlier (JUCE-wrapped) bundle given: a session saved with it
#    (Wet 0.8 set through its property), reopened with this build's bundle:
#    the plug-in's saved state must hold 0.8 again after a save.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
earlier=${1:-}
echo "== program, changes, save, reopen, save, reopen"
bash "$here/../../hosts/ardour-reopen.sh" LV2 room

if [ -n "$earlier" ]; then
  echo "== a session of the earlier build"
  . "$here/../../hosts/ardour-common.sh"
  mkdir -p "$work/old"
  cp -R "$earlier" "$work/old/Velloran.lv2"
  s=$(newsession s2)
  # The earlier build's parameters are properties, which the shared script sets.
  LV2_PATH=$work/old SDIR=$s FMT=LV2 WET=0.8 ardour7-lua "$shared/mksess.lua" 2>&1 | grep -E "after set|rror" || true
  ardoursession "$s" SAVE=1
  state=$(grep -rl "velloran#state" "$s/plugins" 2>/dev/null | head -1 || true)
  [ -n "$state" ] || { echo "FAILED: no state of this build saved"; exit 1; }
  # Slot 0's Wet is the chunk's seventh line.
  python3 - "$state" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
m = re.search(r'velloran#state>\s+"""(.*?)"""', text, re.S) or re.search(r'velloran#state>\s+"(.*?)"', text, re.S)
lines = m.group(1).encode().decode("unicode_escape").split("\n") if m else []
print("state wet:", lines[6] if len(lines) > 6 else "?")
sys.exit(0 if len(lines) > 6 and lines[6] == "0.8" else 1)
PY
fi
