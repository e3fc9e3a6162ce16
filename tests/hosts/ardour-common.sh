# Sourced by the Ardour scripts here (Debian's Ardour 7 command-line tools; not
# part of the test command). Sets `work` (a scratch folder, removed at exit)
# and a scratch HOME in it where Ardour finds copies of this build's plug-ins: the VST3
# bundle (scanned into Ardour's cache there) with its presets, and the LV2
# bundle. Nothing is installed and the user's own Ardour settings are left
# alone. VELLORAN_ARTEFACTS names another build's artefacts folder;
# ARDOUR_SCRIPTS the shared Ardour scripts (base session, export.sh).
hosts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shared=${ARDOUR_SCRIPTS:-$(cd "$hosts/../../../shared/ardour" 2>/dev/null && pwd || echo /work/shared/ardour)}
artefacts=${VELLORAN_ARTEFACTS:-$hosts/../../build/Velloran_artefacts/Release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.vst3/presets/orchardly/Velloran" "$HOME/.lv2"
# (with their dates: Ardour takes a scan older than the module for stale)
cp -Rp "$artefacts/VST3/Velloran.vst3" "$HOME/.vst3/"
cp "$artefacts/VST3/presets/"*.vstpreset "$HOME/.vst3/presets/orchardly/Velloran/"
cp -Rp "$artefacts/LV2/Velloran.lv2" "$HOME/.lv2/"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -q -f "$HOME/.vst3/Velloran.vst3" >/dev/null 2>&1 || true

# newsession NAME: a copy of the shared base session (one track "Drums" with a
# noise hit at 0.1 s) in the scratch folder; prints its folder.
newsession() {
  cp -R "$shared/base" "$work/$1"
  chmod -R u+w "$work/$1"
  echo "$work/$1"
}

# ardoursession SDIR [VAR=value ...]: tests/hosts/session.lua on SDIR with the
# variables given (ADD, FMT, PROGRAM, SET, SAVE); prints its findings. Ardour
# 7.3 ends with a segmentation fault after closing a session that held a VST3
# plug-in (after the save): the exit status is not taken as a failure.
ardoursession() {
  local sdir=$1; shift
  env SDIR="$sdir" "$@" ardour7-lua "$hosts/session.lua" 2>&1 | grep -E "^(params:|preset:|wake-ups|load_preset|last_preset|saved|Error)" || true
}
