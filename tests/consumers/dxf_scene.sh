#!/usr/bin/env bash
# The 2D scene and the hidden-line surface of lib/scene.py through "dxf", read by ezdxf: its
# audit must find no error, every polyline and text must lie on the 120 x 80 drawing, and
# a raster of them (polylines as lines, each text as the box of its height, 0.8 of it a
# character, placed by its alignment and turned by its rotation; 4 pixels per drawing unit)
# must show each part where the drawing rules put it.
set -u
bin=$1
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
source "$lib/check.sh"
require_python python3-ezdxf ezdxf
enter_work_dir

fail=0
for which in 2d 3d; do
  name="dxf $which"
  script=$(PYTHONPATH=$lib python3 -c "import scene; print(scene.write_inputs('d', 'dxf', \
    'd-$which.dxf', '$which'))")
  "$bin" "$script" >/dev/null || { echo "FAIL trelvix on $name"; fail=1; continue; }
  /usr/bin/python3 - "d-$which.dxf" "d-$which.pgm" <<'PY' || { fail=1; continue; }
import math, sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
if auditor.has_errors:
    print('FAIL %s: ezdxf audit: %s' % (sys.argv[1], [str(e) for e in auditor.errors][:3]))
    sys.exit(1)
S, W, H = 4, 120, 80
img = bytearray([255] * (W * S * H * S))
outside = []
def on_drawing(x, y):
    if not (-0.01 <= x <= W + 0.01 and -0.01 <= y <= H + 0.01):
        outside.append((round(x, 3), round(y, 3)))
def dot(x, y):
    px, py = int(x * S), int(H * S - 1 - y * S)
    if 0 <= px < W * S and 0 <= py < H * S:
        img[py * W * S + px] = 0
def line(p, q):
    n = int(max(abs(q[0] - p[0]), abs(q[1] - p[1])) * S * 2) + 1
    for i in range(n + 1):
        dot(p[0] + (q[0] - p[0]) * i / n, p[1] + (q[1] - p[1]) * i / n)
count = 0
for e in doc.modelspace():
    count += 1
    if e.dxftype() == 'POLYLINE':
        pts = [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices]
        for p in pts:
            on_drawing(*p)
        for p, q in zip(pts, pts[1:]):
            line(p, q)
        if len(pts) == 1:
            dot(*pts[0])
    elif e.dxftype() == 'TEXT':
        h, n = e.dxf.height, len(e.dxf.text)
        w = 0.8 * h * n
        halign = e.dxf.get('halign', 0)
        ref = e.dxf.align_point if halign else e.dxf.insert
        shift = {0: 0, 1: w / 2, 2: w}[halign]
        a = math.radians(e.dxf.get('rotation', 0))
        ux, uy, vx, vy = math.cos(a), math.sin(a), -math.sin(a), math.cos(a)
        for k in range(int(h * S) + 1):
            t = k / S
            p = (ref.x - shift * ux + t * vx, ref.y - shift * uy + t * vy)
            q = (p[0] + w * ux, p[1] + w * uy)
            on_drawing(*p)
            on_drawing(*q)
            line(p, q)
    else:
        print('FAIL %s: unexpected %s' % (sys.argv[1], e.dxftype()))
        sys.exit(1)
if outside:
    print('FAIL %s: %d points off the drawing, the first %s' % (sys.argv[1], len(outside),
                                                               outside[0]))
    sys.exit(1)
print('ok   %s: %d entities on the drawing' % (sys.argv[1], count))
open(sys.argv[2], 'wb').write(b'P5\n%d %d\n255\n' % (W * S, H * S) + bytes(img))
PY
  # A device unit is a sixtieth of a drawing unit: a fifteenth of a pixel.
  PYTHONPATH=$lib python3 "$lib/scene.py" $which "d-$which.pgm" "7200 4800 124 100 48 72 1" \
    "0.0666667 0 -0.0666667 319" "$name" || fail=1
done
[ $fail -eq 0 ] && echo "all checks passed"
exit $fail
