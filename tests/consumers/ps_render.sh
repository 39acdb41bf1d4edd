#!/usr/bin/env bash
# Ghostscript reads every PostScript and EPS file the "postscript" terminal writes: no
# PostScript error, empty stacks at the end, as many pages as %%Pages says, and an EPS
# bounding box that holds everything Ghostscript marks.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
require_programs gs
enter_work_dir

# Appended to every file: a page left half-drawn or stray operands fail the run.
cat >check-end.ps <<'EOF'

count 0 ne {(PS-CHECK: operand stack not empty at EOF) = PS_CHECK_FAILED} if
countdictstack 3 ne {(PS-CHECK: dictionary stack unbalanced at EOF) = PS_CHECK_FAILED} if
EOF

fail=0
render() {  # file prefix -> prints the number of pages rendered
  local out
  out=$(cat "$1" check-end.ps | gs -q -dNOPAUSE -dBATCH -dSAFER -r36 -sDEVICE=pgmraw \
        -sOutputFile="$2-%d.pgm" - 2>&1)
  local rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    { echo "--- Ghostscript failed on $1 (rc $rc):"; echo "$out" | head -20; } >&2; return 1
  fi
  ls "$2"-*.pgm 2>/dev/null | wc -l
}

# options | pictures | commands before the pictures | the drawing command (test by default)
# Titles with parentheses, backslashes and UTF-8 bytes must still give valid strings.
cases=(
  "|2||"
  "landscape monochrome dashed \"Helvetica\" 14|1||"
  "portrait color solid \"Times-Roman\" 10|3||"
  "default|1|set size 0.5,0.5|"
  "eps|1||"
  "eps color \"Courier\" 20|1||"
  "eps|1|set size 1.5,0.7|"
  "color|2|set title 'a(b)c\\\\d é ) ('|plot [-10:10] sin(x) title '(x' with linespoints"
  "eps solid|1|set xlabel 'x\\'|plot [0:5] x**2 title ')))' with points, x with impulses"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r opts pics extra draw <<<"$c"
  n=$((n + 1))
  f=case$n.ps
  {
    echo "$extra"
    echo "set terminal postscript $opts"
    echo "set output '$f'"
    for _ in $(seq "$pics"); do echo "${draw:-test}"; done
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n ($opts): trelvix failed"; cat case$n.err; fail=1; continue
  fi
  pages=$(render "$f" case$n) || { fail=1; continue; }
  if grep -q '^%!PS-Adobe-2.0 EPSF-2.0$' "$f"; then
    [ "$pages" = 1 ] || { echo "--- case $n: EPS rendered $pages pages"; fail=1; }
    # The bbox device rounds outwards to its 4000 dpi pixels, so even a fill that ends
    # exactly on 50 reads as 49.986; allow that one pixel (0.018 pt) on the exact measure.
    declared=$(sed -n 's/^%%BoundingBox: //p' "$f")
    measured=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$f" 2>&1 | sed -n 's/^%%HiResBoundingBox: //p')
    if ! awk -v d="$declared" -v m="$measured" 'BEGIN {
           split(d, D, " "); n = split(m, M, " "); t = 0.02
           exit !(n == 4 && M[1] >= D[1] - t && M[2] >= D[2] - t && M[3] <= D[3] + t && M[4] <= D[4] + t) }'; then
      echo "--- case $n: declared box $declared does not hold the measured $measured"; fail=1
    fi
  else
    trailer=$(sed -n 's/^%%Pages: \([0-9][0-9]*\)$/\1/p' "$f")
    [ "$trailer" = "$pics" ] || { echo "--- case $n: %%Pages says '$trailer', $pics pictures drawn"; fail=1; }
    [ "$pages" = "$pics" ] || { echo "--- case $n: Ghostscript rendered $pages pages, $pics drawn"; fail=1; }
  fi
done

[ $fail -eq 0 ] && echo "all PostScript files rendered"
exit $fail
