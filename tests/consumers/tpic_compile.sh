#!/usr/bin/env bash
# The "tpic" picture compiles in a bare LaTeX document, dvips reads its \specials without a
# word on its error stream and Ghostscript renders the result. Hostile labels hold what the
# driver neutralises; markup passes unchanged.
set -u
bin=$1
val=/work/shared/validators
for prog in latex dvips gs convert; do
  if ! command -v $prog >/dev/null; then
    echo "SKIP: $prog is not installed"; exit 77
  fi
done
if [ ! -f "$val/run_tex.sh" ]; then
  echo "SKIP: $val/run_tex.sh is missing"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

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
  {
    echo "$extra"
    echo "set terminal tpic $opts"
    echo "set output 'fig$n.tex'"
    for _ in $(seq "$pics"); do echo "${draw:-test}"; done
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n ($opts): trelvix failed"; cat case$n.err; fail=1; continue
  fi
  if ! out=$(bash "$val/run_tex.sh" fig$n.tex "$val/wrap_plain.tex" 2>&1); then
    echo "--- case $n ($opts): $out"; fail=1; continue
  fi
  if [ -s fig$n.dvipserr ]; then
    echo "--- case $n ($opts): dvips complained:"; cat fig$n.dvipserr; fail=1
  fi
done
[ $fail -eq 0 ] && echo "all tpic pictures compiled and rendered"
exit $fail
