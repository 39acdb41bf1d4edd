#!/usr/bin/env bash
# The layer check must pass on the real tree and catch an upward include in a small one.
set -u
here=$(dirname "$0")
bash "$here/layers.sh" "$1" || { echo "the source tree includes upwards (above)"; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/core" "$tmp/expr"
echo 'set(TRELVIX_LAYERS core expr)' > "$tmp/CMakeLists.txt"
printf '#include "core/a.h"\n' > "$tmp/expr/b.cpp"
printf '#include "expr/b.h"\n' > "$tmp/core/a.cpp"
out=$(bash "$here/layers.sh" "$tmp") && { echo "an upward include was not reported"; exit 1; }
[ "$out" = 'core/a.cpp: includes "expr/b.h" from the higher layer expr/' ] ||
  { echo "unexpected report: $out"; exit 1; }
echo "layers: every include looks downwards"
