#!/usr/bin/env bash
# Feeds the "pbm" pictures in all three modes to netpbm: pamfile must read the header the
# way the size rule says, pamtopnm must read the whole raster, and the pixels it reads back
# must show the frame on the picture's edges, the dotted axes through the centre and, in
# colour, a red first curve.
set -u
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/lib/check.sh"
require_programs pamfile pamtopnm python3
enter_work_dir

printf '%s\n' "set terminal pbm small monochrome" "set output 'm.pbm'" test \
  "set terminal pbm medium gray" "set output 'g.pgm'" test \
  "set terminal pbm large color" "set output 'c.ppm'" "plot [-3:3] sin(x)" \
  "set terminal pbm color" "set size 0.5,0.25" "set output 's.ppm'" test "set output" >p.tvx
"$bin" p.tvx || { echo "trelvix failed"; exit 1; }

fail=0
check_header() {  # file expected-pamfile-description
  got=$(pamfile "$1" 2>&1 | sed 's/^[^:]*:[[:space:]]*//')
  if [ "$got" = "$2" ]; then echo "ok   $1: $got"; else echo "FAIL $1: '$got', expected '$2'"; fail=1; fi
  if pamtopnm -plain "$1" >"$1.plain" 2>"$1.err"; then
    echo "ok   pamtopnm reads all of $1"
  else
    echo "FAIL pamtopnm on $1: $(cat "$1.err")"; fail=1
  fi
}
check_header m.pbm "PBM raw, 640 by 480"
check_header g.pgm "PGM raw, 640 by 480  maxval 7"
check_header c.ppm "PPM raw, 640 by 480  maxval 3"
check_header s.ppm "PPM raw, 320 by 120  maxval 3"
[ $fail = 0 ] || exit 1

python3 - <<'PY' || exit 1
import sys

def read_plain(path):
    # Plain PNM as pamtopnm writes it: magic, width, height, [maxval], samples.
    words = open(path).read().split()
    magic, w, h = words[0], int(words[1]), int(words[2])
    if magic == 'P1':
        flat = ''.join(words[3:])
        samples = [int(c) for c in flat]
        return w, h, 1, None, samples
    maxval = int(words[3])
    per = 3 if magic == 'P3' else 1
    return w, h, per, maxval, [int(v) for v in words[4:]]

fail = 0
def expect(what, ok):
    global fail
    print(("ok   " if ok else "FAIL ") + what)
    if not ok: fail = 1

# Monochrome test pattern: frame on all four edges, axes dotted one pixel in four.
w, h, per, _, s = read_plain('m.pbm.plain')
expect('pbm sample count', len(s) == w * h)
black = lambda x, y: s[y * w + x] == 1
expect('frame along the top and bottom rows', all(black(x, 0) and black(x, h - 1) for x in range(w)))
expect('frame along the left and right columns', all(black(0, y) and black(w - 1, y) for y in range(h)))
# The vertical axis at x = 320 and the horizontal one at y = 240, i.e. image row 479 - 240.
col = sum(black(320, y) for y in range(1, h - 1))
row = sum(black(x, h - 1 - 240) for x in range(1, w - 1))
expect('vertical axis dotted (%d of %d pixels)' % (col, h - 2), 0.2 * (h - 2) < col < 0.45 * (h - 2))
expect('horizontal axis dotted (%d of %d pixels)' % (row, w - 2), 0.2 * (w - 2) < row < 0.45 * (w - 2))
expect('empty area below the arrows stays white',
       not any(black(x, y) for x in range(400, 440) for y in range(380, 420)))

# Gray: white background (7), border black (0), line type 0 samples at 7 - 6 = 1.
w, h, per, maxval, s = read_plain('g.pgm.plain')
expect('pgm maxval 7', maxval == 7)
values = set(s)
expect('pgm background white', s.count(7) > 0.9 * len(s))
expect('pgm holds black, curve grey 1 and axis grey 6', {0, 1, 6} <= values)
expect('pgm samples within 0..7', values <= set(range(8)))

# Colour plot: the first curve is red (3, 1, 1), the frame black.
w, h, per, maxval, s = read_plain('c.ppm.plain')
px = [tuple(s[i:i + 3]) for i in range(0, len(s), 3)]
expect('ppm sample count', len(px) == w * h)
red = sum(p == (3, 1, 1) for p in px)
expect('red curve present (%d pixels)' % red, red > 300)
expect('ppm samples within 0..3', all(0 <= v <= 3 for v in s))
longest = max(sum(px[y * w + x] == (0, 0, 0) for x in range(w)) for y in range(h))
expect('black frame line across most of the width (%d pixels)' % longest, longest > w // 2)
sys.exit(fail)
PY
echo "all checks passed"
