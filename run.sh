#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and starts the testing station on the bundled demo tests.
# "./run.sh editor" starts the test editor instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"

# A ready program folder: program, language file, settings, tests.
station="build/station"
cmake --install build --prefix "$station" >/dev/null

program="calvex"
[ "${1:-}" = "editor" ] && program="calvedit"
if [ ! -x "$station/$program" ]; then
  echo "$program is not built yet." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: run it under a virtual one with: xvfb-run -s '-screen 0 1280x1024x24' ./run.sh ${1:-}"
  exit 0
fi
exec "$station/$program"
