#!/usr/bin/env bash
# The "tpic" picture compiles in a bare LaTeX document, dvips reads its \specials without a
# word on its error stream and Ghostscript renders the result. Hostile labels hold what the
# driver neutralises; markup passes unchanged.
set -u
bin=$1
lib=$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)
source "$lib/pictures.sh"
require_programs latex dvips gs python3
enter_work_dir
write_check_end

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
  label="case $n ($opts)"
  run_case "$bin" $n "$label" "tpic $opts" "fig$n.tex" "$pics" "${draw:-test}" "$extra" ||
    { fail=1; continue; }
  compile_tex $n "$label" "" \
    '\providecommand{\tenrm}{\normalfont\fontsize{10}{12}\selectfont}' || { fail=1; continue; }
  render_ps doc$n.ps doc$n "$label" || fail=1
done
# The frame must be drawn: a 5 x 3 inch picture rendered at 36 dpi spans 180 x 108 pixels,
# so its top and bottom edges are dark runs of about 180 pixels and its sides of about 108.
# (Paths whose points all collapse onto one place leave only the texts.)
printf '%s\n' "set terminal tpic" "set output 'frame.tex'" "plot [-10:10] [-1:1] sin(x)" \
  "set output" >frame.tvx
if "$bin" frame.tvx >frame.out 2>&1 && cp frame.tex fig99.tex &&
   compile_tex 99 "frame" "" '\providecommand{\tenrm}{\normalfont\fontsize{10}{12}\selectfont}' &&
   render_ps doc99.ps doc99 "frame"; then
  PYTHONPATH=$lib /usr/bin/env python3 - doc99-1.pgm <<'PY' || fail=1
import sys
import pixels
img, c = pixels.Image(sys.argv[1]), pixels.Checks("tpic frame")
def run(cells):
    best = cur = 0
    for d in cells:
        cur = cur + 1 if d else 0
        best = max(best, cur)
    return best
rows = sorted((run(img.dark(x, y) for x in range(img.w)) for y in range(img.h)), reverse=True)
cols = sorted((run(img.dark(x, y) for y in range(img.h)) for x in range(img.w)), reverse=True)
c.expect("top and bottom edges drawn", rows[1] > 120, "longest runs %s" % rows[:2])
c.expect("left and right edges drawn", cols[1] > 70, "longest runs %s" % cols[:2])
c.done()
PY
else
  fail=1
fi

[ $fail -eq 0 ] && echo "all tpic pictures compiled and rendered"
exit $fail
