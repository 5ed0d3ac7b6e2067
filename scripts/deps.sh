#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, but only
# when one of them is missing, so a second run costs a few milliseconds.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  zlib1g-dev libjpeg62-turbo-dev libuemf-dev libfontconfig-dev
  libgtest-dev libgmock-dev
  nettle-dev libssl-dev libgcrypt20-dev openssl
  qt6-multimedia-dev qt6-webengine-dev
  qt6-tools-dev qt6-tools-dev-tools libqt6help6
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  clang libfuzzer-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
