#!/usr/bin/env bash
# Builds and runs every test: the Release build, then the library and tests
# under AddressSanitizer + UndefinedBehaviorSanitizer, then the concurrency
# tests under ThreadSanitizer. Both sanitizer stages also check the threads
# of the CLAP binding's calls (VELLORAN_THREADCHECKS).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# ccache shares objects between clones and build folders.
export CCACHE_BASEDIR="$(pwd)" CCACHE_NOHASHDIR=1
start=$(date +%s)
stage() { echo "== $1 (at $(( $(date +%s) - start )) s)"; }

# The editor's tests draw with OpenGL in a real window.
. scripts/xvfb.sh
ensuredisplay

stage "release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

stage "address and undefined-behaviour sanitizers"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORAN_SANITIZE=ON -DVELLORAN_THREADCHECKS=ON \
  -DVELLORAN_PLUGINS=OFF -DVELLORAN_BENCH=OFF -DVELLORAN_ARTTOOLS=OFF -DVELLORAN_TOOLS=OFF >/dev/null
cmake --build build-asan -j"$jobs" --target velloran_tests
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -E 'NoAllocation'

stage "thread sanitizer (concurrency tests)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLORAN_TSAN=ON -DVELLORAN_THREADCHECKS=ON \
  -DVELLORAN_PLUGINS=OFF -DVELLORAN_BENCH=OFF -DVELLORAN_ARTTOOLS=OFF -DVELLORAN_TOOLS=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target velloran_concurrency_tests
TSAN_OPTIONS="halt_on_error=1 suppressions=$(pwd)/tests/tsan.supp" \
  ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R '^Concurrency\.'

echo "all test stages passed in $(( $(date +%s) - start )) s"
