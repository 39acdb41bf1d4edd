#!/usr/bin/env bash
# A 2D picture (title, axis labels, a key, a curve, point symbols, a label, an arrow) and a
# hidden-line surface with base contours, written as EPS by "postscript eps", on a
# landscape page by "postscript" and as Illustrator files by "aifm", rendered by Ghostscript: the pixels must show each part where
# the drawing rules put it, and Ghostscript's measured box must lie within the declared one.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs gs python3
enter_work_dir

# The Illustrator operators as PostScript (lib/ai3_prolog.ps).
{ echo '%!PS'; cat "$lib/ai3_prolog.ps"; } >ai-prolog.ps
printf '\nend\nshowpage\n' >ai-end.ps

fail=0
# within FILE: the box Ghostscript measures must lie inside the file's %%BoundingBox.
within() {
  local declared measured
  declared=$(grep -m1 '^%%BoundingBox:' "$1" | cut -d: -f2)
  measured=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "$1" 2>&1 >/dev/null |
             grep -m1 '^%%BoundingBox:' | cut -d: -f2)
  if [ -z "$declared" ] || [ -z "$measured" ]; then
    echo "FAIL $1: no box (declared '$declared', measured '$measured')"; return 1
  fi
  set -- $declared $measured
  if [ "$5" -ge "$1" ] && [ "$6" -ge "$2" ] && [ "$7" -le "$3" ] && [ "$8" -le "$4" ]; then
    echo "ok   $file: drawn box$measured within$declared"
  else
    echo "FAIL $file: drawn box$measured outside$declared"; return 1
  fi
}

# Rendered at 144 dpi on a page of SIZE pixels: a point is two pixels, rows from the top.
render() {  # FILE OUT SIZE [prolog end]
  local out
  out=$(cat ${4:-} "$1" ${5:-} | gs -q -dNOPAUSE -dBATCH -dSAFER -r144 -g$3 -dFIXEDMEDIA \
        -sDEVICE=pgmraw -sOutputFile="$2" - 2>&1)
  if [ $? -ne 0 ] || [ -n "$out" ]; then echo "FAIL Ghostscript on $1: $out" | head -5; return 1; fi
}

for which in 2d 3d; do
  # EPS: device unit (u, v) at point (50 + u/20, 50 + v/20).
  script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('eps', \
    'postscript eps monochrome', 'eps-$which.eps', '$which'))")
  "$bin" "$script" || { echo "FAIL trelvix on $script"; fail=1; continue; }
  file=eps-$which.eps
  within "$file" || fail=1
  render "$file" "eps-$which.pgm" 920x720 || { fail=1; continue; }
  PYTHONPATH=$lib python3 "$lib/scene.py" $which "eps-$which.pgm" "7200 5040 140 84 63 63 1" \
    "0.1 100 -0.1 620" "eps $which" || fail=1

  # The landscape page: device unit (u, v) at point (554 - v/10, 50 + u/10) of a letter
  # page, 1224 x 1584 pixels.
  script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('ps', \
    'postscript landscape monochrome', 'ps-$which.ps', '$which'))")
  "$bin" "$script" || { echo "FAIL trelvix on $script"; fail=1; continue; }
  file=ps-$which.ps
  within "$file" || fail=1
  render "$file" "ps-$which.pgm" 1224x1584 || { fail=1; continue; }
  PYTHONPATH=$lib python3 "$lib/scene.py" $which "ps-$which.pgm" "7200 5040 140 84 63 63 1" \
    "0 -0.2 1108 -0.2 0 1484" "postscript $which" || fail=1

  # aifm: device unit (u, v) at point (u/10, v/10); shifted by 20 points onto the page.
  script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('ai', \
    'aifm monochrome', 'ai-$which.ai', '$which'))")
  "$bin" "$script" || { echo "FAIL trelvix on $script"; fail=1; continue; }
  file=ai-$which.ai
  # The box measured where the operators are defined.
  cat ai-prolog.ps "$file" ai-end.ps >ai-$which.ps
  declared=$(grep -m1 '^%%BoundingBox:' "$file")
  { echo "%!PS-Adobe-3.0 EPSF-3.0"; echo "$declared"; tail -n +2 ai-$which.ps; } >ai-$which.eps
  within ai-$which.eps || fail=1
  printf '20 20 translate\n' >shift.ps
  render "$file" "ai-$which.pgm" 1080x780 "ai-prolog.ps shift.ps" ai-end.ps ||
    { fail=1; continue; }
  PYTHONPATH=$lib python3 "$lib/scene.py" $which "ai-$which.pgm" "5000 3500 140 84 43 43 1" \
    "0.2 40 -0.2 740" "aifm $which" || fail=1
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
