#!/usr/bin/env bash
# The demo runs from any directory: its data file is found beside the script, and its
# outputs are written where it runs.
set -u
bin=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
if ! env -u TRELVIX HOME="$work" TVXTERM= "$bin" "$demo" >out.txt 2>err.txt; then
  echo "--- the demo failed from $work:"; cat err.txt; exit 1
fi
fail=0
if grep -q "can't open" err.txt; then echo "--- a file was not found:"; cat err.txt; fail=1; fi
for f in demo-table.out demo-plot.eps; do
  [ -s "$f" ] || { echo "--- $f was not written"; fail=1; }
done
[ $fail -eq 0 ] && echo "demo ran from $work"
exit $fail
