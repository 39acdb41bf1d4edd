#!/usr/bin/env bash
# The "latex", "emtex" and "eepic" pictures compile in a bare LaTeX document (eepic with its
# package), dvips converts them without a word on its error stream and Ghostscript renders
# them. Labels are LaTeX markup and pass unchanged; the hostile ones below hold only what
# the driver neutralises (comment sign, stray and missing braces, a trailing backslash, a
# parameter sign, TeX's ^^ notation, control bytes).
set -u
bin=$1
val=/work/shared/validators
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs latex dvips gs convert
if [ ! -x "$val/run_tex.sh" ] && [ ! -f "$val/run_tex.sh" ]; then
  echo "SKIP: $val/run_tex.sh is missing"; exit 77
fi
enter_work_dir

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
# terminal | wrapper | commands before | pictures | drawing command (test by default)
cases=(
  "latex|wrap_plain.tex||1|"
  "latex courier 14|wrap_plain.tex|set size 0.6,0.6|2|"
  "latex|wrap_plain.tex|load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b' with linespoints, sin(x) with points, cos(x) with lines"
  "emtex|wrap_plain.tex||2|"
  "emtex|wrap_plain.tex|load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b' with linespoints, sin(x) with points, cos(x) with lines"
  "eepic|wrap.tex||2|"
  "eepic|wrap.tex|load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b' with linespoints, sin(x) with points, cos(x) with lines"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r drv wrap extra pics draw <<<"$c"
  n=$((n + 1))
  run_case "$bin" $n "case $n ($drv)" "$drv" "fig$n.tex" "$pics" "${draw:-test}" "$extra" ||
    { fail=1; continue; }
  if ! out=$(bash "$val/run_tex.sh" fig$n.tex "$val/$wrap" 2>&1); then
    echo "--- case $n ($drv): $out"; fail=1; continue
  fi
  if [ -s fig$n.dvipserr ]; then
    echo "--- case $n ($drv): dvips complained:"; cat fig$n.dvipserr; fail=1
  fi
done
[ $fail -eq 0 ] && echo "all latex, emtex and eepic pictures compiled and rendered"
exit $fail
