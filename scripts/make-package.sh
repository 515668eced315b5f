#!/usr/bin/env bash
# Builds the Debian package build/calvex_<version>_<architecture>.deb: the
# station, the editor and calvextool under /opt/calvex.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target package
