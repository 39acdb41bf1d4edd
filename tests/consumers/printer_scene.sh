#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py through the Epson rows and the
# DeskJet, the NEC and the Star. No program here reads these printer streams, so the check
# decodes them by the printers' layouts: Epson bit images (ESC K and ESC * 5: a byte per
# column of 8 dots, the top dot in the high bit; ESC * 39: three such bytes per column of 24
# dots) band after band from the top of the page, the colour planes of a band (ESC r) laid
# over each other; PCL raster lines (ESC * b n W: n bytes, the leftmost dot in the high
# bit; ESC * b n V a colour plane of the line to come; raw, run-length or PackBits as
# ESC * b m M sets) from the top, between their raster controls. The LaserJet prints its
# texts in its own font: each character is drawn as the box it fills (a tenth of an inch
# wide, 0.7 of 12 points above the baseline) where ESC * p puts the cursor. Anything else is refused; the dots
# must show each part where the drawing rules put it (the NEC prints each pixel as 3 x 3).
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_programs python3
enter_work_dir

fail=0
# row | width height | v_char h_char v_tic h_tic | dots per pixel | whether the page is
# turned (the PaintJet sends the picture's columns, its right edge first, as raster lines)
cases=(
  "epson_60dpi|480 360|11 7 6 6|1"
  "epson_lx800|512 384|11 7 6 6|1"
  "epson_180dpi|1260 1080|31 19 18 18|1"
  "hpdj 75|480 480|11 7 5 5|1"
  "hpljii 75|480 480|12 7 5 5|1"
  "hppj|1712 1440|21 13 10 6|1|turned"
  "hp500c 75 rle|480 480|11 7 5 5|1"
  "hp500c 75 tiff|480 480|11 7 5 5|1"
  "nec_cp6 monochrome|400 320|11 7 6 6|3"
  "nec_cp6 color|400 320|11 7 6 6|3"
  "starc|512 384|11 7 6 6|1"
)
for c in "${cases[@]}"; do
  IFS='|' read -r row size metrics dots turned <<<"$c"
  for which in 2d 3d; do
    name="$row $which"
    base=${row// /-}
    script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('$base', \
      '$row', '$base-$which.prn', '$which'))")
    "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
    read -r W H <<<"$size"
    out="$base-$which.pgm"
    args=("$base-$which.prn" "$out" $((W * dots)) $((H * dots)) "${turned:-}")
    python3 - "${args[@]}" <<'PY' || { fail=1; continue; }
import re, sys
data, out = open(sys.argv[1], 'rb').read(), sys.argv[2]
W, H = int(sys.argv[3]), int(sys.argv[4])
ESC = 0x1b
rows = []  # decoded dot rows from the top, each a bytearray of W
pos = 0
new_band, band_start = True, 0
mode, planes = 0, bytearray()
texts, dpp300 = [], 4  # printer characters (left, baseline) in pixels; 300 dpi dots a pixel
def unpack(raw):
    """A PCL raster line in the compression in force."""
    if mode == 0:
        return raw
    out, i = bytearray(), 0
    while i < len(raw):
        if mode == 1:  # pairs of repeat count - 1 and byte
            out += bytes([raw[i + 1]]) * (raw[i] + 1)
            i += 2
        else:  # PackBits
            n = raw[i]
            i += 1
            if n < 128:
                out += raw[i:i + n + 1]
                i += n + 1
            elif n > 128:
                out += bytes([raw[i]]) * (257 - n)
                i += 1
    return out
def fail(why):
    print('FAIL %s: %s at byte %d' % (sys.argv[1], why, pos))
    sys.exit(1)
while pos < len(data):
    b = data[pos]
    if b in (10, 13):
        new_band = new_band or b == 10
        pos += 1
    elif data[pos:pos + 2] == b'\x1bP':
        pos += 2
    elif data[pos:pos + 2] == b'\x1br':
        pos += 3
    elif data[pos:pos + 2] == b'\x1b@' or data[pos:pos + 3] == b'\x1b+0':
        pos += 2 if data[pos + 1] == ord('@') else 3
    elif data[pos:pos + 2] in (b'\x1b3', b'\x1bJ', b'\x1bl'):
        new_band = new_band or data[pos + 1] == ord('J')
        pos += 3
    elif re.match(rb'\x1b[&(]|\x1b\*p', data[pos:pos + 3]):
        m = re.match(rb'\x1b([&(*])([a-z]?)((?:[+-]?[\d.]*[a-z])*)([+-]?[\d.]*)([A-Z])',
                     data[pos:pos + 40])
        if not m:
            fail('unknown PCL control')
        pos += m.end()
        if m.group(1) == b'*':  # ESC * p +X x +Y Y: the text cursor, in 300 dpi dots
            xy = re.match(rb'\+(\d+)x', m.group(3))
            cursor = (int(xy.group(1)) / dpp300, int(m.group(4)) / dpp300)
            while pos < len(data) and data[pos] >= 32:
                x0, base = cursor
                texts.append((x0, base))
                cursor = (x0 + 30 / dpp300, base)
                pos += 1
    elif data[pos:pos + 2] == b'\x1bE':
        pos += 2
    elif re.match(rb'\x1b\*[btrv]', data[pos:pos + 3]):
        # A PCL raster control: parameters up to the one ending in a capital letter.
        m = re.match(rb'\x1b\*([btrv])((?:[+-]?\d*[a-z])*)([+-]?\d*)([A-Z])', data[pos:pos + 40])
        if not m:
            fail('unknown PCL control')
        pos += m.end()
        kind, value, final = m.group(1), m.group(3), m.group(4)
        if kind == b'b' and final in (b'V', b'W'):
            n = int(value)
            line = unpack(data[pos:pos + n])
            pos += n
            bits = bytearray(line[x >> 3] >> (7 - (x & 7)) & 1 for x in range(8 * len(line)))
            if len(bits) < len(planes):
                bits += bytearray(len(planes) - len(bits))
            planes = bytearray(a | b for a, b in zip(bits, planes + bytearray(len(bits))))
            if final == b'W':
                rows.append(planes)
                planes = bytearray()
        elif kind == b'b' and final == b'M':
            mode = int(value)
            if mode not in (0, 1, 2):
                fail('unknown compression')
        elif (kind, final) not in ((b't', b'R'), (b'r', b'A'), (b'r', b'C'), (b'r', b'B'),
                                   (b'r', b'S'), (b'r', b'U'), (b'b', b'X'), (b'b', b'Y'),
                                   (b'v', b'A'), (b'v', b'B'), (b'v', b'C'), (b'v', b'I')):
            fail('unknown PCL control')
    elif b == 12 and pos == len(data) - 1:
        pos += 1
    elif data[pos:pos + 2] == b'\x1bK' or data[pos:pos + 3] in (b'\x1b*\x05', b'\x1b*\x27'):
        pins = 24 if data[pos + 2] == 39 else 8
        pos += 2 if data[pos + 1] == ord('K') else 3
        n = data[pos] + 256 * data[pos + 1]
        pos += 2
        per = pins // 8
        block = data[pos:pos + n * per]
        if len(block) < n * per:
            fail('bit image shorter than its count')
        pos += n * per
        band = [bytearray(1 if block[x * per + pin // 8] >> (7 - pin % 8) & 1 else 0
                          for x in range(n)) for pin in range(pins)]
        if new_band:
            band_start = len(rows)
            rows += band
            new_band = False
        else:  # another colour plane of the same band
            for k, r in enumerate(band):
                old = rows[band_start + k]
                rows[band_start + k] = bytearray(a | b for a, b in zip(old, r))
    else:
        fail('unexpected byte %d' % b)
if sys.argv[5] == 'turned':
    # Line i is picture column W - 1 - i, its first dot the picture's top row.
    if len(rows) != W or any(len(r) < H for r in rows):
        fail('%d lines for a turned page of %d' % (len(rows), W))
    rows = [bytearray(rows[W - 1 - x][y] for x in range(W)) for y in range(H)]
if len(rows) < H or any(len(r) < W for r in rows[:H]):
    fail('%d rows for a page of %d' % (len(rows), H))
img = bytearray()
for r in rows[:H]:
    img += bytes(0 if v else 255 for v in r[:W])
for x0, base in texts:
    for y in range(int(base - 0.7 * 50 / dpp300), int(base) + 1):
        for x in range(int(x0), int(x0 + 30 / dpp300)):
            if 0 <= x < W and 0 <= y < H:
                img[y * W + x] = 0
if any(any(r) for r in rows[H:]):
    fail('dots below the page')
open(out, 'wb').write(b'P5\n%d %d\n255\n' % (W, H) + bytes(img))
PY
    PYTHONPATH=$lib python3 "$lib/scene.py" $which "$base-$which.pgm" "$W $H $metrics 1" \
      "$dots $(((dots - 1) / 2)) -$dots $((H * dots - 1 - (dots - 1) / 2))" "$name" || fail=1
  done
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
