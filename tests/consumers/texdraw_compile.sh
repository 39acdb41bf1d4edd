#!/usr/bin/env bash
# The "texdraw" output goes into a LaTeX document with the texdraw package and nothing else
# (the \Diamond and \Box of two point symbols must not need latexsym): latex compiles it,
# dvips converts it without complaint and Ghostscript renders it with empty stacks.
set -u
bin=$1
drv=texdraw
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs latex dvips gs
enter_work_dir
write_check_end
write_tex_labels
# Formulas written without dollars keep their scripts.
echo "set label '\\(x_1^2\\) \\ensuremath{y_{2}}' at 1,6" >>labels.tvx

fail=0
# commands before the pictures | pictures | the drawing command (test by default)
cases=(
  "|1|"
  "set size 0.6,0.6|2|"
  "load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b_c' with linespoints, sin(x) with points, cos(x) with lines"
  "set samples 5|1|plot [0:1] x with points, x+1 with points, x+2 with points, x+3 with points"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r extra pics draw <<<"$c"
  n=$((n + 1))
  run_case "$bin" $n "case $n" "$drv" "fig$n.tex" "$pics" "${draw:-test}" "$extra" ||
    { fail=1; continue; }
  compile_tex $n "case $n" '\usepackage{texdraw}' \
    '\providecommand{\tenrm}{\normalfont\fontsize{10}{12}\selectfont}' || { fail=1; continue; }
  render_ps doc$n.ps doc$n "case $n" || fail=1
done

[ $fail -eq 0 ] && echo "all $drv pictures compiled and rendered"
exit $fail
