#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lays out the C++ sources by .clang-format.
#   scripts/format.sh               every source and header in the tree
#   scripts/format.sh FILE...       those files
#   scripts/format.sh --changed [BASE]
#                                   only the lines this branch changed since
#                                   it left BASE (main), committed or not
#   scripts/format.sh --check ...   change nothing; list what would change
#                                   and exit 1 when anything would
# Needs clang-format (Debian: apt-get install clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed" >&2; exit 2; }

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi

if [ "${1:-}" = "--changed" ]; then
  # From where this branch left BASE, so others' changes on BASE do not count.
  base=$(git merge-base HEAD "${2:-main}")
  if [ $check -eq 1 ]; then
    out=$(git clang-format --diff "$base" -- '*.cpp' '*.h')
    case "$out" in
      ""|"no modified files to format"|"clang-format did not modify any files") exit 0 ;;
      *) printf '%s\n' "$out"; exit 1 ;;
    esac
  fi
  git clang-format --force "$base" -- '*.cpp' '*.h'
  exit 0
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
[ ${#files[@]} -eq 0 ] && exit 0

if [ $check -eq 1 ]; then
  status=0
  for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror "$f" 2>/dev/null; then
      echo "$f"
      status=1
    fi
  done
  exit $status
fi
clang-format -i "${files[@]}"
