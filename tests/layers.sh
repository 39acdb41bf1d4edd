#!/usr/bin/env bash
# Each source folder may include only its own headers and those of the folders below it, in
# the order src/CMakeLists.txt builds them. Prints every include that reaches upwards.
# usage: layers.sh SRC_DIR
set -u
src=${1:?usage: layers.sh SRC_DIR}
order=$(sed -n 's/^set(TRELVIX_LAYERS \(.*\))$/\1/p' "$src/CMakeLists.txt")
[ -n "$order" ] || { echo "no TRELVIX_LAYERS in $src/CMakeLists.txt"; exit 2; }
declare -A rank
i=0
for layer in $order; do rank[$layer]=$i; i=$((i + 1)); done
bad=0
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  if [ -z "${rank[$layer]+x}" ]; then echo "$layer/: folder is in no layer"; bad=1; continue; fi
  while IFS= read -r hit; do
    file=${hit%%:*}
    inc=$(sed -n 's/.*#include "\([^"]*\)".*/\1/p' <<<"${hit#*:*:}")
    target=${inc%%/*}
    if [ "$target" = "$inc" ]; then echo "${file#$src/}: \"$inc\" names no folder"; bad=1; continue; fi
    if [ -z "${rank[$target]+x}" ]; then echo "${file#$src/}: \"$inc\" is in no layer"; bad=1; continue; fi
    if [ "${rank[$target]}" -gt "${rank[$layer]}" ]; then
      echo "${file#$src/}: includes \"$inc\" from the higher layer $target/"
      bad=1
    fi
  done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir"*.h "$dir"*.cpp 2>/dev/null)
done
exit $bad
