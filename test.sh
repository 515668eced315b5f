#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCALVEX_WERROR=ON
cmake --build build -j"$jobs"
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")

# The readers once more under AddressSanitizer and UndefinedBehaviorSanitizer:
# their tests and the fuzz seed corpus.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCALVEX_SANITIZE=ON -DCALVEX_BENCH=OFF -DCALVEX_WERROR=ON
cmake --build build-asan -j"$jobs" --target common_tests editor_tests tools_tests \
  $(cd fuzz && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//')
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen \
  ctest --output-on-failure -j"$jobs" -R '^(common_tests|editor_tests|tools_tests)[.]|_replay$' )
