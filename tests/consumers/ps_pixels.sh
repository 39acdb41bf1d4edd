#!/usr/bin/env bash
# Renders the "postscript" test pattern through Ghostscript and looks at the pixels where the
# frame, a sample curve and the title must be, and where nothing may be; then does the same
# for a plotted curve, whose frame it finds in the image.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
require_programs gs python3
enter_work_dir

printf '%s\n' "set terminal postscript portrait monochrome solid \"Helvetica\" 14" \
  "set output 'p.ps'" test "set output" >p.tvx
"$bin" p.tvx || { echo "trelvix failed"; exit 1; }
# Portrait: device unit (x, y) lands at (50 + x/10, 50 + y/10) points; at 72 dpi one pixel is
# one point, and the image is 820 x 604 pixels with row 0 at the top.
gs -q -dNOPAUSE -dBATCH -dSAFER -r72 -g820x604 -dFIXEDMEDIA -sDEVICE=pgmraw \
  -sOutputFile=p.pgm p.ps || { echo "Ghostscript failed"; exit 1; }
printf '%s\n' "set terminal postscript portrait" "set output 'c.ps'" "set title 'Waves'" \
  "plot [-10:10] [-2:2] sin(x)" "set output" >c.tvx
"$bin" c.tvx || { echo "trelvix failed"; exit 1; }
gs -q -dNOPAUSE -dBATCH -dSAFER -r72 -g820x604 -dFIXEDMEDIA -sDEVICE=pgmraw \
  -sOutputFile=c.pgm c.ps || { echo "Ghostscript failed"; exit 1; }

python3 - p.pgm c.pgm <<'EOF'
import sys
import math

def read_pgm(path):
    data = open(path, 'rb').read()
    # Binary PGM: magic, width, height, maxval, then one byte per pixel.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace(): pos += 1
        if data[pos:pos + 1] == b'#':   # comment up to the end of the line
            pos = data.index(b'\n', pos)
            continue
        start = pos
        while not data[pos:pos + 1].isspace(): pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]

w, h, pix = read_pgm(sys.argv[1])
H = 604

def dark_in(x0, y0, x1, y1):
    """Dark pixels in the box of page points [x0,x1] x [y0,y1]."""
    n = 0
    for py in range(H - 1 - int(y1), H - int(y0)):
        for px in range(int(x0), int(x1) + 1):
            if 0 <= px < w and 0 <= py < h and pix[py * w + px] < 128: n += 1
    return n

def dev(x, y):  # device units to page points
    return 50 + x / 10.0, 50 + y / 10.0

fail = 0
def expect(what, n, ink):
    global fail
    ok = n > 0 if ink else n == 0
    print(("ok   " if ok else "FAIL ") + what + " (%d dark pixels)" % n)
    if not ok: fail = 1

# The picture is 7200 x 5040 units; the frame runs along its edges.
x, y = dev(0, 2520);    expect("left frame edge", dark_in(x - 1, y - 5, x + 1, y + 5), True)
x, y = dev(7199, 1000); expect("right frame edge", dark_in(x - 1, y - 5, x + 1, y + 5), True)
x, y = dev(3000, 5039); expect("top frame edge", dark_in(x - 5, y - 1, x + 5, y + 1), True)
# Line type 0's sample: from x = X - 4hc - 4ht + hc to + 4hc, at y = Y - 3vc.
x, y = dev(6822, 4620); expect("sample curve of line type 0", dark_in(x - 3, y - 1, x + 3, y + 1), True)
# "Terminal Test" starts at (5hc, Y - 3vc), about 13 characters of 8.4 points.
x, y = dev(420, 4620);  expect("title text", dark_in(x, y - 5, x + 90, y + 5), True)
# Nothing is drawn in the lower right quadrant, left of the samples.
x, y = dev(5400, 1260); expect("empty area", dark_in(x - 20, y - 20, x + 20, y + 20), False)
# Outside the picture.
expect("margin outside the frame", dark_in(5, 5, 40, 40), False)

# The plot: the frame is where the longest dark runs are; inside it x runs from -10 to 10
# and y from -2 to 2.
w, h, pix = read_pgm(sys.argv[2])
def dark(px, py): return pix[py * w + px] < 128
rows = [sum(dark(px, py) for px in range(w)) for py in range(h)]
cols = [sum(dark(px, py) for py in range(h)) for px in range(w)]
top = max(range(h // 2), key=lambda r: rows[r])
bottom = max(range(h // 2, h), key=lambda r: rows[r])
left = max(range(w // 2), key=lambda c: cols[c])
right = max(range(w // 2, w), key=lambda c: cols[c])
print("frame found at columns %d..%d, rows %d..%d" % (left, right, top, bottom))
ok = right - left > w // 2 and bottom - top > h // 2
print(("ok   " if ok else "FAIL ") + "frame spans most of the picture")
if not ok: fail = 1
def at(xv, yv):  # plot coordinates to page points, for dark_in
    px = left + (xv + 10) / 20.0 * (right - left)
    py = bottom - (yv + 2) / 4.0 * (bottom - top)
    return px, H - 1 - py
for xv in (-math.pi / 2, math.pi / 2, 3 * math.pi / 2, -8.0):
    x, y = at(xv, math.sin(xv))
    expect("curve at x = %.2f" % xv, dark_in(x - 2, y - 2, x + 2, y + 2), True)
x, y = at(math.pi / 2, -1.5); expect("no curve below its crest", dark_in(x - 3, y - 3, x + 3, y + 3), False)
x, y = at(0, 2); expect("title above the frame", dark_in(x - 40, y + 3, x + 40, y + 25), True)
sys.exit(fail)
EOF
