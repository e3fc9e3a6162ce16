#!/bin/bash
# ardour-reopen.sh FMT [PROGRAM]: in Debian's Ardour 7 (ardour7-lua, no GUI),
# a session with this build's plug-in (FMT = VST3 or LV2) on program PROGRAM
# (default "room"), Wet 0.8 and Length 0.7 set and saved, then reopened and
# saved three times; prints Ardour's view of the parameters after each reopen.
# Wet and Length must read 0.8 and 0.7 every time (exit 1 if not). Not part
# of the test command.
set -euo pipefail
fmt=${1:?usage: ardour-reopen.sh VST3|LV2 [PROGRAM]}
program=${2:-room}
. "$(dirname "$0")/ardour-common.sh"
s=$(newsession s)
ardoursession "$s" ADD=1 FMT="$fmt" PROGRAM="$program" SET="Wet=0.8,Length=0.7" SAVE=1
kept=true
for round in 1 2 3; do
  echo "reopen $round:"
  ardoursession "$s" SAVE=1 | tee "$work/view.txt" | sed 's/^/  /'
  grep -q " Wet=0.8000 " "$work/view.txt" && grep -q " Length=0.7000 " "$work/view.txt" || kept=false
done
$kept && echo "kept: Wet 0.8, Length 0.7" || { echo "FAILED: changes lost"; exit 1; }
