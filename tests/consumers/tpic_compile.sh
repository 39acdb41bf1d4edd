#!/usr/bin/env bash
# The "tpic" picture compiles in a bare LaTeX document, dvips reads its \specials without a
# word on its error stream and Ghostscript renders the result. Hostile labels hold what the
# driver neutralises; markup passes unchanged.
set -u
bin=$1
val=/work/shared/validators
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs latex dvips gs convert
if [ ! -f "$val/run_tex.sh" ]; then
  echo "SKIP: $val/run_tex.sh is missing"; exit 77
fi
enter_work_dir

printf '%s\n' \
  "set title '50% done {a}} \$\\alpha\$'" \
  "set xlabel 'trailing \\'" \
  "set ylabel '\$x^^M\$ } \\textbf{bold'" \
  "set label '#1 $(printf '\002')end' at 1,4" \
  "set arrow from 0.5,1 to 2.5,5" \
  "set arrow from 2.5,1 to 2.5,8 nohead" >labels.tvx

fail=0
# options | commands before | pictures | drawing command (test by default)
cases=(
  "||1|"
  "30 4 0.05|set size 0.5,0.5|2|"
  "|load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b' with linespoints, sin(x) with points, cos(x) with lines"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r opts extra pics draw <<<"$c"
  n=$((n + 1))
  run_case "$bin" $n "case $n ($opts)" "tpic $opts" "fig$n.tex" "$pics" "${draw:-test}" "$extra" ||
    { fail=1; continue; }
  if ! out=$(bash "$val/run_tex.sh" fig$n.tex "$val/wrap_plain.tex" 2>&1); then
    echo "--- case $n ($opts): $out"; fail=1; continue
  fi
  if [ -s fig$n.dvipserr ]; then
    echo "--- case $n ($opts): dvips complained:"; cat fig$n.dvipserr; fail=1
  fi
done
[ $fail -eq 0 ] && echo "all tpic pictures compiled and rendered"
exit $fail
