#!/usr/bin/env bash
# Real-host check of the LV2 plug-in in Ardour 7's command-line tools (not part
# of the test command; needs Debian's ardour package and the shared session
# in ../../../../shared/ardour or $ARDOUR_SCRIPTS).
#
#   tests/lv2host/ardour/run.sh [bundle folder] [earlier bundle folder]
#
# 1. program "room", then Wet 0.8 and Length 0.7 set on Ardour's controls,
#    saved; reopened, saved, reopened: Ardour's view must keep 0.8 and 0.7.
# 2. with an earlier (JUCE-wrapped) bundle given: a session saved with it
#    (Wet 0.8 set through its property), reopened with this bundle: the
#    plug-in's saved state must hold 0.8 again after a save.
# Bundles are taken from their folders through LV2_PATH; nothing is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=${1:-$here/../../../build/Velloran_artefacts/Release/LV2/Velloran.lv2}
earlier=${2:-}
shared=${ARDOUR_SCRIPTS:-$here/../../../../shared/ardour}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lv2path() { mkdir -p "$work/$1"; rm -rf "$work/$1/Velloran.lv2"; cp -R "$2" "$work/$1/Velloran.lv2"; echo "$work/$1:/usr/lib/lv2"; }
new=$(lv2path new "$bundle")

echo "== program, changes, save, reopen, save, reopen"
cp -R "$shared/base" "$work/s1" && chmod -R u+w "$work/s1"
LV2_PATH=$new SDIR=$work/s1 PROGRAM=room SET="Wet=0.8,Length=0.7" ardour7-lua "$here/session.lua" 2>&1 | grep -E "params:|load_preset|rror"
LV2_PATH=$new SDIR=$work/s1 SAVE=1 ardour7-lua "$here/reopen.lua" 2>&1 | grep -E "params:|saved|rror"
LV2_PATH=$new SDIR=$work/s1 ardour7-lua "$here/reopen.lua" 2>&1 | grep -E "params:|rror" | tee "$work/view.txt"
grep -q "Wet=0.8000" "$work/view.txt" && grep -q "Length=0.7000" "$work/view.txt" && echo "kept: Wet 0.8, Length 0.7" || { echo "FAILED: changes lost"; exit 1; }

if [ -n "$earlier" ]; then
  echo "== a session of the earlier build"
  old=$(lv2path old "$earlier")
  cp -R "$shared/base" "$work/s2" && chmod -R u+w "$work/s2"
  LV2_PATH=$old SDIR=$work/s2 FMT=LV2 WET=0.8 ardour7-lua "$shared/mksess.lua" 2>&1 | grep -E "after set|rror" || true
  LV2_PATH=$new SDIR=$work/s2 SAVE=1 ardour7-lua "$here/reopen.lua" 2>&1 | grep -E "params:|saved|rror"
  state=$(grep -rl "velloran#state" "$work/s2/plugins" 2>/dev/null | head -1 || true)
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
