#!/usr/bin/env bash
# Ghostscript renders surfaces drawn through the "postscript" terminal: plain, with hidden
# lines, seen from below, with contours and labels. Each file must render without a
# PostScript error into one page that carries ink.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
require_programs gs python3
enter_work_dir

cases=(
  "splot x*y"
  "set hidden3d; splot x**2-y**2"
  "set hidden3d; set view 120,200; splot sin(x)*cos(y)"
  "set contour both; set label 1 'peak' at 0,0,1; set arrow 1 from -5,-5,0 to 5,5,1; splot exp(-(x*x+y*y)/20)"
  "set view 60,30,2; set hidden3d; splot x*y"
  "set grid; set title 'surface (with) \\\\ parentheses'; splot x+y with points"
)
fail=0
n=0
for c in "${cases[@]}"; do
  n=$((n + 1))
  printf 'set terminal postscript\nset output "s%d.ps"\n%s\nset output\n' "$n" "$c" >s$n.tvx
  if ! err=$("$bin" s$n.tvx 2>&1) || [ -n "$err" ]; then
    echo "--- trelvix failed on: $c"; echo "$err" | head -5; fail=1; continue
  fi
  out=$(gs -q -dNOPAUSE -dBATCH -dSAFER -r36 -sDEVICE=pgmraw -sOutputFile="s$n-%d.pgm" s$n.ps 2>&1)
  if [ $? -ne 0 ] || [ -n "$out" ]; then
    echo "--- Ghostscript failed on: $c"; echo "$out" | head -10; fail=1; continue
  fi
  pages=$(ls s$n-*.pgm 2>/dev/null | wc -l)
  if [ "$pages" -ne 1 ]; then echo "--- $pages pages for: $c"; fail=1; continue; fi
  # Dark pixels after the 4-line header of a binary PGM.
  ink=$(python3 -c '
import sys
d=open(sys.argv[1],"rb").read()
parts=d.split(b"\n",3)
print(sum(1 for b in parts[3] if b < 128))' s$n-1.pgm)
  if [ "$ink" -lt 200 ]; then echo "--- only $ink dark pixels for: $c"; fail=1; fi
done
[ $fail -eq 0 ] && echo "ok: $n surfaces rendered"
exit $fail
