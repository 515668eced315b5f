#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what a fresh Debian 12 machine lacks to build and test the suite,
# and the packages named as arguments (for scripts that need more).
#
#   scripts/setup-deps.sh [package...]
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config ccache
          qt6-base-dev qt6-base-dev-tools libgl-dev libssl-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang
          xvfb xauth poppler-utils fonts-liberation fonts-dejavu-core
          dpkg-dev file acl desktop-file-utils e2fsprogs
          libxcb1-dev libxcb-xtest0-dev
          cage xwayland grim qt6-wayland)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "Missing packages (${missing[*]}); run this script as root." >&2; exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
