#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n qt6-svg-dev libqcustomplot-dev libjpeg-dev libfftw3-dev
  libgtest-dev libbenchmark-dev clang-format clang-tidy
  xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-liberation fontconfig locales
  python3 python3-numpy python3-scipy
)
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
