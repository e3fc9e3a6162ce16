#!/bin/bash
# ardour-idle.sh [SECONDS]: wake-ups a second of Debian's Ardour 7 process
# (ardour7-lua, the dummy engine, transport stopped, no editor open) holding
# the base session alone, then with this build's plug-in in LV2 and in VST3:
# context switches of all the process's threads over SECONDS (default 10).
# Not part of the test command.
set -euo pipefail
seconds=${1:-10}
. "$(dirname "$0")/ardour-common.sh"
for fmt in none LV2 VST3; do
  s=$(newsession "idle-$fmt")
  if [ "$fmt" = none ]; then
    line=$(ardoursession "$s" IDLE="$seconds" | grep "wake-ups" || true)
  else
    line=$(ardoursession "$s" ADD=1 FMT="$fmt" IDLE="$seconds" | grep "wake-ups" || true)
  fi
  echo "$fmt: $line"
done
