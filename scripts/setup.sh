#!/usr/bin/env bash
# Installs every Debian package the build, the tools and the tests need.
# Idempotent and non-interactive; run as root (or it re-runs itself with sudo).
#
# Not needed: the curl and WebKitGTK development packages. The plug-in turns
# JUCE's web browser and curl off (JUCE_WEB_BROWSER=0, JUCE_USE_CURL=0) and asks
# for neither (NEEDS_WEB_BROWSER, NEEDS_CURL); Debian's JUCE package looks for
# them when it is configured, but only as optional pkg-config modules, so the
# configuration and the build go through without them.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache git
  juce-modules-source juce-tools
  libsoundtouch-dev libfftw3-dev libzita-convolver-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
  libgl-dev libgl1-mesa-dri xvfb
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev googletest libgmock-dev libbenchmark-dev liblilv-dev lv2-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-ipafont-gothic fonts-droid-fallback
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo "$0" "$@"
  fi
  echo "setup: missing packages (${missing[*]}); run this script as root or with sudo" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup: installed ${missing[*]}"
