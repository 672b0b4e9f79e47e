#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need:
# only those not installed yet (apt-get runs only when one is missing).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libxcb1-dev qt6-translations-l10n qt6-svg-dev libqcustomplot-dev libjpeg-dev libfftw3-dev
  libgtest-dev libbenchmark-dev clang-format clang-tidy
  clang-14 libclang-rt-14-dev
  xvfb xauth xdotool imagemagick librsvg2-bin poppler-utils fonts-dejavu-core fonts-liberation fontconfig locales
  python3 python3-numpy python3-scipy
)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
