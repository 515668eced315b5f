#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package build/calvex_<version>_<architecture>.deb (the
# station, the editor and calvextool under /opt/calvex) and checks it as a
# distribution would: hardening-check on the programs and lintian on the
# package. Those two come from devscripts and lintian, installed here when
# missing; they take a minute, so ./test.sh leaves them to this script
# (its package test reads the same hardening marks with binutils).
#
#   scripts/make-package.sh [--no-check]
set -euo pipefail
cd "$(dirname "$0")/.."
check=1
[ "${1:-}" = --no-check ] && check=0
if [ $check = 1 ]; then
  scripts/setup-deps.sh devscripts lintian
else
  scripts/setup-deps.sh
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
rm -f build/calvex_*.deb
cmake --build build -j"$jobs" --target package
deb=$(ls build/calvex_*.deb)
[ $check = 1 ] || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg -x "$deb" "$work"
# Debian 12's own start files carry no CET marks, so no program linked there
# passes the control-flow check; and _FORTIFY_SOURCE leaves its checked
# calls only where a buffer's size is known when compiling, which Qt's
# containers never tell (the package test checks that every compile has it).
programs=()
for p in calvex calvedit calvextool calvex-record; do
  [ -f "$work/opt/calvex/$p" ] && programs+=("$work/opt/calvex/$p")
done
hardening-check --nocfprotection --nofortify "${programs[@]}"

# The /opt layout itself is against Debian's policy (see README, "The
# installed station"); any other error fails.
lintian --fail-on error --suppress-tags dir-or-file-in-opt,dir-or-file-in-etc-opt "$deb"
echo "$deb built and checked"
