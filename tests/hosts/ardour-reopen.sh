#!/bin/bash
# ardour-reopen.sh FMT [PROGRAM]: in Debian's Ardour 7 (ardour7-lua, no GUI),
# a session with the installed plug-in (FMT = VST3 or LV2) on program PROGRAM
# (default "room"), Wet 0.8 and Length 0.7 set and saved, then reopened and
# saved twice; prints Ardour's view of the parameters after each reopen. Wet
# and Length must read 0.8 and 0.7 every time. Uses the scripts in
# ../shared/ardour (ARDOUR_SCRIPTS overrides); install the plug-in first
# (scripts/install.sh). Not part of the test command.
set -euo pipefail
fmt=${1:?usage: ardour-reopen.sh VST3|LV2 [PROGRAM]}
program=${2:-room}
scripts=${ARDOUR_SCRIPTS:-$(cd "$(dirname "$0")/../../../shared/ardour" 2>/dev/null && pwd || echo /work/shared/ardour)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$scripts/base" "$work/s"
chmod -R u+w "$work/s"
# Ardour finds a VST3 plug-in through its scan cache.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Velloran.vst3" || true
cd "$scripts"
SDIR="$work/s" FMT=$fmt PROGRAM=$program WET=0.8 LENGTH=0.7 ardour7-lua mksess.lua 2>/dev/null | grep -E "after|load_preset|last_preset"
for round in 1 2 3; do
  echo "reopen $round:"
  SDIR="$work/s" FMT=$fmt SAVE=1 ardour7-lua roundtrip.lua 2>/dev/null | grep -E "params|last_preset" | sed 's/^/  /'
done
