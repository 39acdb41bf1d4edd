#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py through "mf": Metafont makes each
# picture a character at 85 pixels per inch (mode sun), gftopk must pack it, and gftype's
# image of the character must show each part where the drawing rules put it.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs mf gftopk gftype python3
enter_work_dir

fail=0
for which in 2d 3d; do
  name="mf $which"
  script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('m', 'mf', \
    'm$which.mf', '$which'))")
  "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
  if ! mf -interaction=nonstopmode -halt-on-error "\\mode=sun; input m$which.mf" \
       >mf.log 2>&1 </dev/null || grep -q '^!' "m$which.log"; then
    echo "FAIL Metafont on $name:"; grep -A3 '^!' "m$which.log" | head -8; fail=1; continue
  fi
  if ! gftopk "m$which.85gf" "m$which.85pk" >pk.log 2>&1; then
    echo "FAIL gftopk on $name:"; cat pk.log; fail=1; continue
  fi
  gftype -i "m$which.85gf" >"m$which.txt" || { echo "FAIL gftype on $name"; fail=1; continue; }
  # The picture's character, 5 x 3 inches: 425 x 255 pixels as a grey map, row 0 at the top.
  python3 - "m$which.txt" "m$which.pgm" <<'PY' || { echo "FAIL no image of $name"; fail=1; continue; }
import re, sys
text = open(sys.argv[1]).read().split('\n')
W, H = 425, 255
img = bytearray([255] * (W * H))
for i, line in enumerate(text):
    if line.endswith('beginning of char 0'):
        break
else:
    sys.exit(1)
# gftype marks the top left pixel with a dot and names its lower left corner; each row
# below starts at that pixel's column.
m = re.search(r"corner is at \((-?\d+),(-?\d+)\)", text[i + 1])
x0, y0 = int(m.group(1)), int(m.group(2))
# The image ends where gftype names the bottom left pixel's upper left corner.
for k, row in enumerate(text[i + 2:]):
    if row.startswith('.<--'):
        break
    for j, ch in enumerate(row):
        x, y = x0 + j, y0 - k
        if ch == '*' and 0 <= x < W and 0 <= y < H:
            img[(H - 1 - y) * W + x] = 0
open(sys.argv[2], 'wb').write(b'P5\n%d %d\n255\n' % (W, H) + bytes(img))
PY
  # A device unit is 425 / 1500 pixels both ways.
  PYTHONPATH=$lib python3 "$lib/scene.py" $which "m$which.pgm" "1500 900 45 22 20 20 1" \
    "0.283333 0.5 -0.283333 254.5" "$name" || fail=1
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
