#!/usr/bin/env bash
# Metafont runs every program the "mf" terminal writes and gftopk packs the font: no error
# in the log, one character per picture, also for awkward texts, sizes beyond the largest
# character and labels and arrows placed far off the picture.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
require_programs mf gftopk
enter_work_dir

wide=$(printf 'W%.0s' $(seq 200))
# size | pictures | commands before the pictures | the drawing command (test by default)
cases=(
  "1,1|2||"
  "0.5,0.7|1||"
  "3,5|1||"
  "1,1|3|set title 'say \"hi\" 100% \\\\ é ~{}'; set xlabel '$wide'; set ylabel '$wide'|plot [-10:10] sin(x) title '$wide' with linespoints, cos(x) with impulses"
  "2,2|1|set label '$wide' at 1e9,-1e9 centre; set label '$wide' at 0,0 right; set arrow from -1e9,0 to 1e9,1e9; set arrow from 1,1 to 1,1|plot [0:5] x**2 with points, x with dots"
)
fail=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r size pics extra draw <<<"$c"
  n=$((n + 1))
  {
    echo "set terminal mf"
    echo "set size $size"
    echo "$extra"
    echo "set output 'case$n.mf'"
    for _ in $(seq "$pics"); do echo "${draw:-test}"; done
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n: trelvix failed"; cat case$n.err; fail=1; continue
  fi
  if ! mf -interaction=nonstopmode -halt-on-error "\\mode=localfont; input case$n.mf" \
       </dev/null >case$n.mfout 2>&1; then
    echo "--- case $n: Metafont failed"; grep -A4 '^!' case$n.log | head -20; fail=1; continue
  fi
  if grep -q '^!' case$n.log; then
    echo "--- case $n: Metafont reported errors"; grep -A4 '^!' case$n.log | head -20; fail=1
  fi
  gf=$(ls case$n.*gf 2>/dev/null | head -1)
  if [ -z "$gf" ]; then echo "--- case $n: no GF font written"; fail=1; continue; fi
  chars=$(sed -n 's/^Output written on .* (\([0-9]*\) characters\{0,1\},.*/\1/p' case$n.log)
  [ "$chars" = "$pics" ] || { echo "--- case $n: $chars characters for $pics pictures"; fail=1; }
  if ! gftopk "$gf" case$n.pk >case$n.pkout 2>&1; then
    echo "--- case $n: gftopk failed"; cat case$n.pkout; fail=1
  fi
done

[ $fail -eq 0 ] && echo "all Metafont programs ran"
exit $fail
