#!/usr/bin/env bash
# Holds the C++ sources to .clang-format: lists every file whose layout differs and exits 1.
# Fix a file with `clang-format -i FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file is not formatted as .clang-format says (clang-format -i $file)"
    status=1
  fi
done < <(git ls-files '*.cpp' '*.h' '*.inc')
exit $status
