#!/usr/bin/env bash
# The "tpic" picture compiles in a bare LaTeX document, dvips reads its \specials without a
# word on its error stream and Ghostscript renders the result. Hostile labels hold what the
# driver neutralises; markup passes unchanged.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs latex dvips gs
enter_work_dir
write_check_end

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
  label="case $n ($opts)"
  run_case "$bin" $n "$label" "tpic $opts" "fig$n.tex" "$pics" "${draw:-test}" "$extra" ||
    { fail=1; continue; }
  compile_tex $n "$label" "" \
    '\providecommand{\tenrm}{\normalfont\fontsize{10}{12}\selectfont}' || { fail=1; continue; }
  render_ps doc$n.ps doc$n "$label" || fail=1
done
[ $fail -eq 0 ] && echo "all tpic pictures compiled and rendered"
exit $fail
