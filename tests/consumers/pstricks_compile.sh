#!/usr/bin/env bash
# The "pstricks" output goes into a LaTeX document with the pstricks package: latex compiles
# it, dvips converts it without complaint and Ghostscript renders it with empty stacks.
set -u
bin=$1
drv=pstricks
for prog in latex dvips gs; do
  if ! command -v $prog >/dev/null; then
    echo "SKIP: $prog is not installed"; exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat >check-end.ps <<'PS'

count 0 ne {(PS-CHECK: operand stack not empty at EOF) = PS_CHECK_FAILED} if
countdictstack 3 ne {(PS-CHECK: dictionary stack unbalanced at EOF) = PS_CHECK_FAILED} if
PS
# Texts that would break the picture if written as they are: a comment sign, parameter and
# alignment characters, stray and missing braces, an unclosed formula, TeX's ^^ notation,
# a trailing backslash, control and non-UTF-8 bytes. Good markup must still work.
printf '%s\n' \
  "set title '50% of x_1 & #2 {a}} \$b'" \
  "set xlabel 'trailing \\'" \
  "set ylabel '\$x^^M\$ } \\textbf{bold'" \
  "set label 'caf$(printf '\303\251') $(printf '\377\001')end' at 1,4" \
  "set label '\$\\alpha^2_{i}\$ {\\em ok}' at 2,2" \
  "set arrow from 0.5,1 to 2,6" \
  "set arrow from 2.5,1 to 2.5,8 nohead" >labels.tvx

fail=0
# commands before the pictures | pictures | the drawing command (test by default)
cases=(
  "|1|"
  "set size 0.6,0.6|2|"
  "load 'labels.tvx'|1|plot [0:3] x**2 title 'a%b_c' with linespoints, sin(x) with points, cos(x) with lines"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r extra pics draw <<<"$c"
  n=$((n + 1))
  {
    echo "$extra"
    echo "set terminal $drv"
    echo "set output 'fig$n.tex'"
    for _ in $(seq "$pics"); do echo "${draw:-test}"; done
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n: trelvix failed"; cat case$n.err; fail=1; continue
  fi
  cat >doc$n.tex <<TEX
\\documentclass{article}
\\usepackage{pstricks}
\\pagestyle{empty}
\\providecommand{\\tenrm}{\\normalfont\\fontsize{10}{12}\\selectfont}
\\begin{document}
\\input{fig$n.tex}
\\end{document}
TEX
  if ! latex -interaction=nonstopmode -halt-on-error doc$n.tex >doc$n.ltxout 2>&1; then
    echo "--- case $n: latex failed"; grep -A3 '^!' doc$n.ltxout | head -12; fail=1; continue
  fi
  if ! dvips -q -o doc$n.ps doc$n.dvi 2>doc$n.dvipserr || [ -s doc$n.dvipserr ]; then
    echo "--- case $n: dvips complained"; cat doc$n.dvipserr; fail=1; continue
  fi
  out=$(cat doc$n.ps check-end.ps | gs -q -dNOPAUSE -dBATCH -dSAFER -dALLOWPSTRANSPARENCY -r36 -sDEVICE=pgmraw \
        -sOutputFile=doc$n-%d.pgm - 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "--- case $n: Ghostscript failed (rc $rc):"; echo "$out" | head -20; fail=1
  fi
done

[ $fail -eq 0 ] && echo "all $drv pictures compiled and rendered"
exit $fail
