#!/usr/bin/env bash
# The "latex", "emtex" and "eepic" pictures compile in a bare LaTeX document (eepic with its
# package), dvips converts them without a word on its error stream and Ghostscript renders
# them. Labels are LaTeX markup and pass unchanged; the hostile ones below hold only what
# the driver neutralises (comment sign, stray and missing braces, a trailing backslash, a
# parameter sign, TeX's ^^ notation, control bytes).
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs latex dvips gs
enter_work_dir
write_check_end

printf '%s\n' \
  "set title '50% done {a}} \\\\ second line'" \
  "set xlabel 'trailing \\'" \
  "set ylabel '\$x^^M\$ } \\textbf{bold'" \
  "set label 'caf$(printf '\303\251') $(printf '\001')end #1' at 1,4" \
  "set label '\$\\alpha^2_{i}\$ {\\em ok}' at 2,2" \
  "set arrow from 0.5,1 to 2,6" \
  "set arrow from 0.5,1 to 2.5,5" \
  "set arrow from 2.5,1 to 2.5,8 nohead" >labels.tvx

fail=0
# terminal | packages | commands before | pictures | drawing command (test by default)
eepic='\usepackage{epic,eepic}'
cases=(
  "latex|||1|"
  "latex courier 14||set size 0.6,0.6|2|"
  "latex||load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b' with linespoints, sin(x) with points, cos(x) with lines"
  "emtex|||2|"
  "emtex||load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b' with linespoints, sin(x) with points, cos(x) with lines"
  "eepic|$eepic||2|"
  "eepic|$eepic|load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b' with linespoints, sin(x) with points, cos(x) with lines"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r drv packages extra pics draw <<<"$c"
  n=$((n + 1))
  label="case $n ($drv)"
  run_case "$bin" $n "$label" "$drv" "fig$n.tex" "$pics" "${draw:-test}" "$extra" ||
    { fail=1; continue; }
  compile_tex $n "$label" "$packages" \
    '\providecommand{\tenrm}{\normalfont\fontsize{10}{12}\selectfont}' || { fail=1; continue; }
  render_ps doc$n.ps doc$n "$label" || fail=1
done
[ $fail -eq 0 ] && echo "all latex, emtex and eepic pictures compiled and rendered"
exit $fail
