#!/bin/bash
# ardour-presets.sh [FMT]: the presets Debian's Ardour 7 lists for this
# build's plug-in (FMT = VST3, the default, or LV2) before an instance of it
# exists, as its plug-in selector shows them: the eighteen programs, from the
# .vstpreset files (VST3) or the bundle (LV2). Exit 1 if there are fewer.
# Not part of the test command.
set -euo pipefail
fmt=${1:-VST3}
. "$(dirname "$0")/ardour-common.sh"
s=$(newsession s)
ardoursession "$s" FMT="$fmt" PRESETS=1 | grep "^preset:" | tee "$work/presets.txt"
count=$(grep -c "^preset:" "$work/presets.txt" || true)
echo "$count presets listed before instantiation"
[ "$count" -ge 18 ] || { echo "FAILED: not every program is listed"; exit 1; }
