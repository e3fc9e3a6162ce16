#!/bin/bash
# ardour-exports.sh FMT [N] [PROGRAM]: a session with this build's plug-in
# (FMT = VST3 or LV2) on PROGRAM (default "hall", which has the shimmer; "room"
# has none) with a deep vibrato, exported N times (default 4) with Debian's
# ardour7-export; prints how many different versions of the audio came out
# (1 means every export is the same). The comparison needs python3-numpy.
# Not part of the test command.
set -euo pipefail
fmt=${1:?usage: ardour-exports.sh VST3|LV2 [N] [PROGRAM]}
n=${2:-4}
program=${3:-hall}
. "$(dirname "$0")/ardour-common.sh"
s=$(newsession s)
ardoursession "$s" ADD=1 FMT="$fmt" PROGRAM="$program" SET="Vibrato depth=0.8,Vibrato speed=0.7" SAVE=1
bash "$shared/export.sh" "$s" "$n" "$work/out" | tee "$work/compared.txt"
echo "versions: $(grep -o 'data-sha [0-9a-f]*' "$work/compared.txt" | sort -u | wc -l) of $(grep -c 'data-sha' "$work/compared.txt") exports"
