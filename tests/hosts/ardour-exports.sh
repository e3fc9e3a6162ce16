#!/bin/bash
# ardour-exports.sh FMT [N] [PROGRAM]: a session with the installed plug-in
# (FMT = VST3 or LV2) on PROGRAM (default "hall", which has the shimmer; "room"
# has none) with a deep vibrato, exported N times (default 4) with Debian's
# ardour7-export; prints how many different versions of the audio came out
# (1 means every export is the same). Uses ../shared/ardour's scripts
# (ARDOUR_SCRIPTS overrides; their comparison needs python3-numpy); install the
# plug-in first. Not part of the test command.
set -euo pipefail
fmt=${1:?usage: ardour-exports.sh VST3|LV2 [N] [PROGRAM]}
n=${2:-4}
program=${3:-hall}
scripts=${ARDOUR_SCRIPTS:-$(cd "$(dirname "$0")/../../../shared/ardour" 2>/dev/null && pwd || echo /work/shared/ardour)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$scripts/base" "$work/s"
chmod -R u+w "$work/s"
# Ardour finds a VST3 plug-in through its scan cache.
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Velloran.vst3" || true
cd "$scripts"
SDIR="$work/s" FMT=$fmt PROGRAM=$program DEPTH=0.8 SPEED=0.7 ardour7-lua mksess.lua >/dev/null 2>&1
bash "$scripts/export.sh" "$work/s" "$n" "$work/out"
