#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py through "gpic": groff -p turns
# each into PostScript without a word and Ghostscript renders it. pic places and scales a
# picture by what it draws, so the 2D pixels are looked at from the frame the picture shows:
# curve, symbols, texts, arrow and key must lie where the rules put them from there. Neither
# picture may reach beyond the 5 x 3 inches it declares.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs groff gs python3
enter_work_dir

fail=0
for which in 2d 3d; do
  name="gpic $which"
  script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('g', 'gpic', \
    'g-$which.pic', '$which'))")
  "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
  if ! groff -p -Tps "g-$which.pic" >"g-$which.ps" 2>groff.err || [ -s groff.err ]; then
    echo "FAIL groff on $name:"; head -5 groff.err; fail=1; continue
  fi
  out=$(gs -q -dNOPAUSE -dBATCH -dSAFER -r100 -sDEVICE=pgmraw -sOutputFile="g-$which.pgm" \
        "g-$which.ps" 2>&1)
  if [ $? -ne 0 ] || [ -n "$out" ]; then echo "FAIL Ghostscript on $name: $out"; fail=1; continue; fi
  box=$(gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox "g-$which.ps" 2>&1 >/dev/null |
        grep -m1 '^%%BoundingBox:' | cut -d: -f2)
  read -r x0 y0 x1 y1 <<<"$box"
  # 5 x 3 inches are 360 x 216 points; a point of slack for the strokes.
  if [ -n "$box" ] && [ $((x1 - x0)) -le 362 ] && [ $((y1 - y0)) -le 218 ]; then
    echo "ok   $name: drawn box$box within 5 x 3 inches"
  else
    echo "FAIL $name: drawn box '$box' larger than 5 x 3 inches"; fail=1
  fi
  if [ $which = 2d ]; then
    PYTHONPATH=$lib python3 "$lib/scene.py" 2d "g-$which.pgm" "1500 900 45 22 20 20 0" frame \
      "$name" || fail=1
  fi
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
