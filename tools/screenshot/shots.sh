#!/usr/bin/env bash
# Writes the review set of editor screenshots into OUTDIR (default
# build/screenshots): every curve slot selected, the chooser open and folding,
# hovers, Japanese, a log message, two scales. Starts its own Xvfb when no
# display is set.
set -euo pipefail
cd "$(dirname "$0")/../.."
out="${1:-build/screenshots}"
tool="${VELLORAN_SCREENSHOT:-build/velloran-screenshot}"
[ -x "$tool" ] || { echo "shots.sh: $tool not built (cmake --build build --target velloran-screenshot)" >&2; exit 1; }
mkdir -p "$out"

. scripts/xvfb.sh
ensuredisplay

shot() { local name="$1"; shift; "$tool" "$@" "$out/$name.png" >/dev/null; echo "$out/$name.png"; }

shot default
shot scale2 --scale 2
for slot in 0 1 2 3 4; do shot "slot$slot" --slot "$slot"; done
shot empty-slot --program 1 --slot 4
for frame in 0 4 8 12 16; do shot "chooser-frame$frame" --chooser 2 --frame "$frame"; done
shot chooser-hover --chooser 2 --frame 0 --hover 3
shot hover-knob --hover 0
shot hover-point --slot 0 --hover 8
shot japanese --japanese
shot japanese-chooser --japanese --chooser 1 --frame 0
shot log --log "Not enough memory for a 30 s impulse; the previous one keeps playing"
