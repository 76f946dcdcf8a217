#!/usr/bin/env bash
# Fails when a C++ source does not follow the project's .clang-format.
set -euo pipefail
root="$1"
command -v clang-format >/dev/null || { echo "no clang-format here; skipping"; exit 77; }
cd "$root"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | grep -v '^./build')
clang-format --dry-run --Werror $files
echo "every source follows .clang-format"
