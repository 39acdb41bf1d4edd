#!/usr/bin/env bash
# The "gpic" output goes through groff's pic preprocessor to PostScript, which must happen
# without a single message (pic and troff only warn about much that is wrong), and
# Ghostscript renders the result with empty stacks.
set -u
bin=$1
for prog in groff gs; do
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
# Texts that would end the pic string or reach troff as requests and escapes if written as
# they are: quotes, backslashes (a device control escape and a font change among them), the
# end of the picture after a carriage return, control bytes, Latin-1 with a soft hyphen,
# other Unicode and non-UTF-8 bytes.
printf '%s\n' \
  "set title 'say \"hi\" \\X\"ps: exec quit\" \\'" \
  "set xlabel \"it's \\fBbold\\fP\\\"" \
  "set label 'a $(printf '\r').PE $(printf '\t\001')b' at 0.2,7" \
  "set label 'caf$(printf '\303\251') na$(printf '\302\255')ive $(printf '\344\270\200') $(printf '\377') end' at 1,4" \
  "set arrow from 0.5,1 to 2,6" \
  "set arrow from 2.5,1 to 2.5,8 nohead" >labels.tvx

fail=0
# commands before the pictures | terminal options | pictures | the drawing command
cases=(
  "||1|test"
  "set size 0.6,0.6|1.5 2|2|test"
  "load 'labels.tvx'||1|plot [0:3] x**2 title 'a\"b' with linespoints, sin(x) with points, cos(x) with lines"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r extra opts pics draw <<<"$c"
  n=$((n + 1))
  {
    echo "$extra"
    echo "set terminal gpic $opts"
    echo "set output 'fig$n.pic'"
    for _ in $(seq "$pics"); do echo "$draw"; done
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n: trelvix failed"; cat case$n.err; fail=1; continue
  fi
  if ! groff -p -Tps fig$n.pic >fig$n.ps 2>fig$n.err || [ -s fig$n.err ]; then
    echo "--- case $n: groff complained"; head -20 fig$n.err; fail=1; continue
  fi
  out=$(cat fig$n.ps check-end.ps | gs -q -dNOPAUSE -dBATCH -dSAFER -r36 -sDEVICE=pgmraw \
        -sOutputFile=fig$n-%d.pgm - 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    echo "--- case $n: Ghostscript failed (rc $rc):"; echo "$out" | head -20; fail=1
  fi
done

[ $fail -eq 0 ] && echo "all gpic pictures went through groff and rendered"
exit $fail
