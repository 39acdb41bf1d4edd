#!/usr/bin/env bash
# The "pslatex" output goes into a small LaTeX document: latex compiles it, dvips turns it
# into PostScript without complaint, and Ghostscript renders that with empty stacks.
set -u
bin=$1
for prog in latex dvips gs; do
  if ! command -v $prog >/dev/null; then
    echo "SKIP: $prog is not installed"; exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

cat >check-end.ps <<'EOF'

count 0 ne {(PS-CHECK: operand stack not empty at EOF) = PS_CHECK_FAILED} if
countdictstack 3 ne {(PS-CHECK: dictionary stack unbalanced at EOF) = PS_CHECK_FAILED} if
EOF

fail=0
# options | pictures | commands before the pictures | the drawing command (test by default)
# Label texts reach LaTeX unchanged, so they may hold its commands.
cases=(
  "|1||"
  "color norotate|2||"
  "monochrome rotate|1|set size 0.7,0.5|"
  "rotate|1|set ylabel 'height'; set title '\$\\alpha^2\$'|plot [0:3] x**2 with linespoints, sin(x) with points"
  "color norotate|1|set ylabel 'h'|plot [0:3] x**2 with linespoints, sin(x) with points"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r opts pics extra draw <<<"$c"
  n=$((n + 1))
  {
    echo "$extra"
    echo "set terminal pslatex $opts"
    echo "set output 'fig$n.tex'"
    for _ in $(seq "$pics"); do echo "${draw:-test}"; done
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n ($opts): trelvix failed"; cat case$n.err; fail=1; continue
  fi
  cat >doc$n.tex <<EOF
\\documentclass{article}
\\pagestyle{empty}
\\begin{document}
\\input{fig$n.tex}
\\end{document}
EOF
  if ! latex -interaction=nonstopmode -halt-on-error doc$n.tex >doc$n.ltxout 2>&1; then
    echo "--- case $n ($opts): latex failed"; grep -A3 '^!' doc$n.ltxout | head -12; fail=1; continue
  fi
  if ! dvips -q -o doc$n.ps doc$n.dvi 2>doc$n.dvipserr || [ -s doc$n.dvipserr ]; then
    echo "--- case $n ($opts): dvips complained"; cat doc$n.dvipserr; fail=1; continue
  fi
  out=$(cat doc$n.ps check-end.ps | gs -q -dNOPAUSE -dBATCH -dSAFER -r36 -sDEVICE=pgmraw \
        -sOutputFile=doc$n-%d.pgm - 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "--- case $n ($opts): Ghostscript failed (rc $rc):"; echo "$out" | head -20; fail=1
  fi
done

[ $fail -eq 0 ] && echo "all pslatex pictures compiled and rendered"
exit $fail
