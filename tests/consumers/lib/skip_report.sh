#!/usr/bin/env bash
# Run by ctest after the tests: lists why each skipped consumer check did not run.
dir=$1
shopt -s nullglob
reasons=("$dir"/*)
[ ${#reasons[@]} -eq 0 ] && exit 0
echo "Consumer checks skipped, and why:"
for f in "${reasons[@]}"; do sed 's/^/  /' "$f"; done
