#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what clang-format makes of
# it (.clang-format in the root); prints the first differences.
# With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.c' '*.cc' '*.h' '*.cpp' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run --Werror "${files[@]}" 2>&1 | head -60
exit "${PIPESTATUS[0]}"
