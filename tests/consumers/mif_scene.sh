#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py through "mif". No program here
# reads FrameMaker files, so the check draws one itself: each PolyLine of the frame as a
# line, each TextLine as the box its string fills in the file's font (half an em a
# character, 0.7 em above the baseline, placed by its alignment), on 40 pixels per cm.
# Every object must lie within the frame's BRect, and the pixels must show each part where
# the drawing rules put it.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs python3
enter_work_dir

fail=0
for which in 2d 3d; do
  name="mif $which"
  script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('m', 'mif', \
    'm-$which.mif', '$which'))")
  "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
  python3 - "m-$which.mif" "m-$which.pgm" <<'PY' || { fail=1; continue; }
import re, sys
text = open(sys.argv[1]).read()
def fail(why):
    print('FAIL %s: %s' % (sys.argv[1], why))
    sys.exit(1)
if not text.startswith('<MIFFile 3.00>') or '<Units Ucm>' not in text:
    fail('not a MIF 3.00 file in centimetres')
size = re.search(r'<FSize ([\d.]+)>', text)
em = float(size.group(1)) * 2.54 / 72.27 if size else fail('no font size')
rect = re.search(r'<BRect ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)>', text) or fail('no BRect')
bx, by, bw, bh = (float(v) for v in rect.groups())
S = 40
W, H = int(round(bw * S)), int(round(bh * S))
img = bytearray([255] * (W * H))
outside = []
def inside(x, y):
    if not (bx - 1e-3 <= x <= bx + bw + 1e-3 and by - 1e-3 <= y <= by + bh + 1e-3):
        outside.append((x, y))
def dot(x, y):
    px, py = int(x * S), int(y * S)
    if 0 <= px < W and 0 <= py < H:
        img[py * W + px] = 0
def line(x0, y0, x1, y1):
    n = int(max(abs(x1 - x0), abs(y1 - y0)) * S * 2) + 1
    for i in range(n + 1):
        t = i / n
        dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t)
starts = [m.start() for m in re.finditer(r'<(PolyLine|TextLine)\b', text)] + [len(text)]
count = 0
for a, b in zip(starts, starts[1:]):
    block = text[a:b]
    count += 1
    if block.startswith('<PolyLine'):
        pts = [(float(x), float(y)) for x, y in
               re.findall(r'<Point\s+(-?[\d.]+)\s+(-?[\d.]+)>', block)]
        n = re.search(r'<NumPoints (\d+)>', block)
        if not n or int(n.group(1)) != len(pts):
            fail('a PolyLine whose NumPoints is not its number of points')
        for p in pts:
            inside(*p)
        for p, q in zip(pts, pts[1:]):
            line(p[0], p[1], q[0], q[1])
        if len(pts) == 1:
            dot(*pts[0])
    else:
        o = re.search(r'<TLOrigin\s+(-?[\d.]+)\s+(-?[\d.]+)>\s*<TLAlignment (\w+)>\s*'
                      r"<String `((?:[^'\\]|\\.)*)'>", block)
        if not o:
            fail('a TextLine without origin, alignment and string')
        x, y, align, s = float(o.group(1)), float(o.group(2)), o.group(3), o.group(4)
        w = len(re.sub(r'\\.', '.', s)) * em / 2
        x0 = x - {'Left': 0, 'Center': w / 2, 'Right': w}[align]
        inside(x0, y - 0.7 * em)
        inside(x0 + w, y)
        for k in range(int(0.7 * em * S) + 1):
            line(x0, y - k / S, x0 + w, y - k / S)
if outside:
    fail('%d corners outside the BRect, the first %s' % (len(outside), outside[0]))
print('ok   %s: %d objects drawn within the BRect' % (sys.argv[1], count))
open(sys.argv[2], 'wb').write(b'P5\n%d %d\n255\n' % (W, H) + bytes(img))
PY
  # A device unit is a thousandth of a centimetre; the frame's y runs downwards.
  PYTHONPATH=$lib python3 "$lib/scene.py" $which "m-$which.pgm" "15000 10000 400 150 66 66 0" \
    "0.04 0 -0.04 400" "$name" || fail=1
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
