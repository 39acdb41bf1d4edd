#!/usr/bin/env bash
# Ghostscript runs every Illustrator 3 file the "aifm" terminal writes under a hand-written
# definition of the operators it uses: no unknown operator, balanced u/U groups and strings,
# empty stacks at the end, and ink on the page.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs gs python3
enter_work_dir

# The operators of the format, as PostScript (lib/ai3_prolog.ps).
{ echo '%!PS'; cat "$lib/ai3_prolog.ps"; } >prolog.ps
cat >check-end.ps <<'EOF'

ai_depth 0 ne {(AI-CHECK: u/U groups unbalanced) = AI_CHECK_FAILED} if
end
count 0 ne {(AI-CHECK: operand stack not empty at EOF) = AI_CHECK_FAILED} if
countdictstack 3 ne {(AI-CHECK: dictionary stack unbalanced at EOF) = AI_CHECK_FAILED} if
showpage
EOF

fail=0
# options | pictures | commands before | drawing command (test by default)
# Texts with parentheses, backslashes, a tab and UTF-8 bytes must still give valid strings.
cases=(
  "|1||"
  "color \"Helvetica\" 10|2||"
  "monochrome|1|set size 0.5,0.5|"
  "color|1|set title 'a(b)c\\\\d é ) (	x' ; set ylabel ')(' ; set samples 1000|plot [-10:10] sin(x) title '(x' with lines"
  "|1||plot [0:1] x, x**2, x**3, x**4, x**5, x**6, x**7, x**8, x**9, x**10, x**11 with points"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r opts pics extra draw <<<"$c"
  n=$((n + 1))
  f=case$n.ai
  {
    echo "$extra"
    echo "set terminal aifm $opts"
    echo "set output '$f'"
    for _ in $(seq "$pics"); do echo "${draw:-test}"; done
    echo "set output"
  } >case$n.tvx
  if ! "$bin" case$n.tvx >case$n.out 2>case$n.err; then
    echo "--- case $n ($opts): trelvix failed"; cat case$n.err; fail=1; continue
  fi
  groups=$(grep -c '^u$' "$f")
  [ "$groups" = "$pics" ] || { echo "--- case $n: $groups groups for $pics pictures"; fail=1; }
  out=$(cat prolog.ps "$f" check-end.ps |
        gs -q -dNOPAUSE -dBATCH -dSAFER -dDEVICEWIDTHPOINTS=600 -dDEVICEHEIGHTPOINTS=450 \
           -dFIXEDMEDIA -r36 -sDEVICE=pgmraw -sOutputFile=case$n.pgm - 2>&1)
  rc=$?
  if [ $rc -ne 0 ] || [ -n "$out" ]; then
    { echo "--- Ghostscript failed on case $n (rc $rc):"; echo "$out" | head -20; } >&2; fail=1; continue
  fi
  # Count dark pixels of the 8-bit grey raster (header: P5, size, maxval).
  dark=$(python3 -c '
import sys
d = open(sys.argv[1], "rb").read()
parts = d.split(None, 4)
print(sum(1 for b in parts[4] if b < 128))' case$n.pgm)
  [ "$dark" -gt 200 ] || { echo "--- case $n: only $dark dark pixels rendered"; fail=1; }
done

[ $fail -eq 0 ] && echo "all Illustrator files rendered"
exit $fail
