#!/usr/bin/env bash
# Builds the plug-ins and tools (Release) and installs the plug-ins into the
# user's plug-in folders: ~/.vst3 (with the programs as presets in
# ~/.vst3/presets/orchardly/Velloran), ~/.lv2 and ~/.clap/orchardly.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# ccache shares objects between clones and build folders.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
# What is installed and run below, nothing more: the test programs and the
# benchmarks are built by scripts/test.sh (in the same folder, so that nothing
# is compiled twice).
cmake --build build -j"$jobs" --target Velloran_VST3 Velloran_LV2 Velloran_Standalone Velloran_clap \
  velloran-render velloran-screenshot

artefacts=build/Velloran_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Velloran.vst3" "$HOME/.lv2/Velloran.lv2"
cp -R "$artefacts/VST3/Velloran.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Velloran.lv2" "$HOME/.lv2/"
# The programs as VST3 preset files, where VST3 hosts look for a plug-in's
# presets (listed before the plug-in is loaded).
presets="$HOME/.vst3/presets/orchardly/Velloran"
mkdir -p "$presets"
cp "$artefacts/VST3/presets/"*.vstpreset "$presets/"
echo "installed: $HOME/.vst3/Velloran.vst3"
echo "installed: $presets (18 presets)"
echo "installed: $HOME/.lv2/Velloran.lv2"
if [ -f build/source/binding/Velloran.clap ]; then
  mkdir -p "$HOME/.clap/orchardly"
  cp build/source/binding/Velloran.clap "$HOME/.clap/orchardly/Velloran.clap"
  echo "installed: $HOME/.clap/orchardly/Velloran.clap"
fi
echo "standalone: $(pwd)/$artefacts/Standalone/Velloran"

# The demo: the renderer's own synthesised sound through the default program,
# and a picture of that program's curves and impulse.
mkdir -p build/demo
build/velloran-render --quiet -o build/demo/velloran-demo.wav --picture build/demo/velloran-demo.png
echo "renderer: $(pwd)/build/velloran-render (--help lists its options)"
echo "screenshots of the editor: $(pwd)/build/velloran-screenshot (--help; needs an X display)"
echo "demo: $(pwd)/build/demo/velloran-demo.wav"
echo "picture: $(pwd)/build/demo/velloran-demo.png"
