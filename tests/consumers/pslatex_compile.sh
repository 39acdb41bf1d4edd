#!/usr/bin/env bash
# The "pslatex" output goes into a small LaTeX document: latex compiles it, dvips turns it
# into PostScript without complaint, and Ghostscript renders that with empty stacks.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/pictures.sh"
require_programs latex dvips gs
enter_work_dir
write_check_end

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
  label="case $n ($opts)"
  run_case "$bin" $n "$label" "pslatex $opts" "fig$n.tex" "$pics" "${draw:-test}" "$extra" ||
    { fail=1; continue; }
  compile_tex $n "$label" "" "" || { fail=1; continue; }
  render_ps doc$n.ps doc$n "$label" || fail=1
done

[ $fail -eq 0 ] && echo "all pslatex pictures compiled and rendered"
exit $fail
