#!/usr/bin/env bash
# Installs the Debian packages Korvane needs to build, test and run, when any
# of them is missing. Safe to run again: it does nothing when all are there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-serialport-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  gpsd gpsd-clients socat python3-nmea2
  xvfb xauth fonts-dejavu-core fonts-liberation
  qt6-translations-l10n
  openbox xdotool x11-utils imagemagick
  scdoc man-db desktop-file-utils appstream bash-completion dpkg-dev
  libtomlplusplus-dev libgeographiclib-dev libpugixml-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
