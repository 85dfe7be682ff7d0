#!/usr/bin/env bash
# Installs every Debian package the game, its tests, benchmarks and fuzz targets need.
# Idempotent: when everything is present it only asks dpkg and returns (about a second).
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0 xvfb xauth
  libopenal-dev libbullet-dev libxvidcore-dev liba52-0.7.4-dev
  libfreetype-dev libpng-dev zlib1g-dev fonts-nanum fonts-dejavu-core
  libsndfile1-dev xdotool libxtst-dev xfonts-base
  clang libclang-rt-14-dev lld
  rapidjson-dev libssl-dev libsquish-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
