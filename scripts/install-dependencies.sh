#!/usr/bin/env bash
# Installs the Debian packages KOB DELV needs to build, run and test,
# asking apt only for those that are missing.
#   --packaging   also those that build and check the Debian package
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libsodium-dev libmount-dev libblkid-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  clang-14 libclang-rt-14-dev
  # the real-desktop tests: X server, window manager, buses, screen-reader API, keys
  xvfb openbox wmctrl xdotool x11-utils dbus at-spi2-core python3 python3-pyatspi
)
if [ "${1:-}" = "--packaging" ]; then
  packages+=(dpkg-dev scdoc lintian desktop-file-utils appstream librsvg2-bin file)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
