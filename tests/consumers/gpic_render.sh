#!/usr/bin/env bash
# The "gpic" output goes through groff's pic preprocessor to PostScript, which must happen
# without a single message (pic and troff only warn about much that is wrong), and
# Ghostscript renders the result with empty stacks.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs groff gs
enter_work_dir
write_check_end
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
  run_case "$bin" $n "case $n" "gpic $opts" "fig$n.pic" "$pics" "$draw" "$extra" ||
    { fail=1; continue; }
  if ! groff -p -Tps fig$n.pic >fig$n.ps 2>fig$n.err || [ -s fig$n.err ]; then
    echo "--- case $n: groff complained"; head -20 fig$n.err; fail=1; continue
  fi
  render_ps fig$n.ps fig$n "case $n" || fail=1
done

[ $fail -eq 0 ] && echo "all gpic pictures went through groff and rendered"
exit $fail
