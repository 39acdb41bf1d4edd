"""The two pictures every family check draws, and where their parts must land.

The positions follow the renderers' rules: the 2D margins from the character and tic sizes
of the terminal's row, linear scaling of the fixed ranges into the plot area, the key at the
top right; the 3D plot area and the view transformation (rotations 60 about x and 30 about
z, scale 1/2, base lowered by half the z range). Nothing is taken from a captured picture.

Usage (after rendering): python3 scene.py 2d|3d IMAGE METRICS MAP [NAME]
  METRICS  "W H v_char h_char v_tic h_tic rotates" of the row as the renderer sees it
  MAP      "a b c d": device (u, v) lands on image pixel (a*u + b, c*v + d); "a b e c d f"
           on (a*u + b*v + e, c*u + d*v + f), for a turned page; or "frame"
           for a 2D picture whose reader places and scales it its own way: the map is
           found from the frame, and the rest must lie where the rules put it from there
"""
import math
import sys

import pixels

# The commands of each picture; 'pts.dat' holds the two points of the second curve.
POINTS = [(2.0, 1.2), (5.0, 1.2)]
PICTURE_2D = [
    "set title 'Title'",
    "set xlabel 'Xlabel'",
    "set ylabel 'Ylabel'",
    "set label 'LBL' at 7,-1.2",
    "set arrow from 1,-1 to 3,-0.5",
    "set samples 200",
    "plot [0:10] [-1.5:1.5] sin(x) title 'sine', 'pts.dat' title 'data' with points",
]
PICTURE_3D = [
    "set hidden3d",
    "set contour base",
    "set isosamples 15",
    "splot [-2:2] [-2:2] [0:1] exp(-x*x-y*y) title 'bump'",
]


def write_inputs(prefix, terminal, output, which):
    """Writes the script for one picture (and the data file) and returns its name."""
    with open('pts.dat', 'w') as f:
        for x, y in POINTS:
            f.write('%g %g\n' % (x, y))
    lines = ['set terminal ' + terminal, "set output '%s'" % output]
    lines += PICTURE_2D if which == '2d' else PICTURE_3D
    lines.append('set output')
    name = '%s-%s.tvx' % (prefix, which)
    with open(name, 'w') as f:
        f.write('\n'.join(lines) + '\n')
    return name


class Row:
    def __init__(self, text):
        f = text.split()
        self.W, self.H, self.v, self.h, self.vt, self.ht = (int(x) for x in f[:6])
        self.rotates = f[6] in ('1', 'yes', 'true')


def frame_2d(r):
    """(xleft, xright, ybot, ytop) with a title, both axis labels."""
    left = 10 * r.h
    right = r.W - 2 * r.h - r.ht
    bot = (5 * r.v) // 2 + 1 if r.rotates else (7 * r.v) // 2 + 1
    top = r.H - (3 * r.v) // 2 - 1
    return left, right, bot, top


def check_2d(img, r, to_px, c):
    xl, xr, yb, yt = frame_2d(r)
    xs, ys = (xr - xl) / 10.0, (yt - yb) / 3.0
    dev = lambda x, y: (xl + x * xs, yb + (y + 1.5) * ys)
    # A device-unit box around (u, v), at least TOL pixels each way.
    tol = 2

    def box(u, v, du=0, dv=0):
        x0, y0 = to_px(u - du, v - dv)
        x1, y1 = to_px(u + du, v + dv)
        xa, xb = sorted((x0, x1))
        ya, yb_ = sorted((y0, y1))
        return xa - tol, ya - tol, xb + tol, yb_ + tol

    c.ink_at(img, 'left edge of the frame', box(xl, (yb + yt) / 2, 0, r.v))
    c.ink_at(img, 'top edge of the frame', box((xl + xr) / 2, yt, r.h, 0))
    c.ink_at(img, 'bottom edge of the frame', box(xl + 0.45 * (xr - xl), yb, r.h, 0))
    c.ink_at(img, 'curve at its crest', box(*dev(math.pi / 2, 1)))
    c.ink_at(img, 'curve at its trough', box(*dev(3 * math.pi / 2, -1)))
    c.ink_at(img, 'nothing under the crest', box(*dev(math.pi / 2, 0.4), r.h / 2, r.v / 4), False)
    c.ink_at(img, 'first point symbol', box(*dev(*POINTS[0]), r.ht, r.vt))
    c.ink_at(img, 'second point symbol', box(*dev(*POINTS[1]), r.ht, r.vt))
    c.ink_at(img, 'nothing between the symbols', box(*dev(3.5, 1.2), r.ht, r.vt), False)
    c.ink_at(img, 'arrow shaft', box(*dev(2, -0.75)))
    c.ink_at(img, 'arrow head', box(*dev(3, -0.5)))
    tx, ty = (xl + xr) / 2, yt + r.v
    c.ink_at(img, 'title', box(tx, ty, 2.5 * r.h, r.v / 2))
    c.ink_at(img, 'nothing left of the title', box(tx - 6 * r.h, ty, r.h, r.v / 4), False)
    lx, ly = dev(7, -1.2)
    c.ink_at(img, 'label', box(lx + 1.5 * r.h, ly, 1.5 * r.h, r.v / 2))
    kx, ky = xr - r.ht - 5 * r.h, yt - r.vt - r.v
    c.ink_at(img, 'key sample of the curve', box(kx + 2.5 * r.h, ky, r.h, 0))
    c.ink_at(img, 'key text of the curve', box(kx - 2 * r.h, ky, 2 * r.h, r.v / 2))
    c.ink_at(img, 'key symbol of the points', box(kx + 2 * r.h, ky - r.v, r.ht, r.vt))
    c.ink_at(img, 'x label', box((xl + xr) / 2, yb - 2 * r.v, 3 * r.h, r.v / 2))


def view_3d(r):
    """map(x, y, z) to device units and depth for the 3D picture."""
    left, right = 2 * r.h + r.ht, r.W - 2 * r.h - r.ht
    bot, top = (5 * r.v) // 2 + 1, r.H - (5 * r.v) // 2 - 1
    xmid, ymid = (left + right) // 2, (top + bot) // 2
    xsc, ysc = (right - left) * 3 // 5, (top - bot) * 3 // 5
    rz, rx = math.radians(30), math.radians(60)
    zlo, zhi = 0 - 0.5 * 1, 1

    def mapped(x, y, z):
        X, Y, Z = (x + 2) / 2 - 1, (y + 2) / 2 - 1, (z - zlo) * 2 / (zhi - zlo) - 1
        # Row vector times rot_z, rot_x, then the scale of one half.
        a, b = X * math.cos(rz) + Y * math.sin(rz), -X * math.sin(rz) + Y * math.cos(rz)
        px, py, pz = a, b * math.cos(rx) + Z * math.sin(rx), -b * math.sin(rx) + Z * math.cos(rx)
        return (math.trunc(px / 2 * xsc) + xmid, math.trunc(py / 2 * ysc) + ymid, pz)

    return mapped, (left, right, bot, top)


def check_3d(img, r, to_px, c):
    mapped, _ = view_3d(r)
    tol = 3

    def box(u, v):
        x, y = to_px(u, v)
        return x - tol, y - tol, x + tol, y + tol

    corners = [mapped(x, y, -0.5) for x, y in ((-2, -2), (2, -2), (2, 2), (-2, 2))]
    nearest = max(corners, key=lambda p: p[2])
    c.ink_at(img, 'nearest corner of the base', box(nearest[0], nearest[1]))
    c.ink_at(img, 'leftmost corner of the base', box(*min(corners)[:2]))
    c.ink_at(img, 'rightmost corner of the base', box(*max(corners)[:2]))
    # The z tic labels end a tic length left of the z axis, which stands on the corner
    # (x_min, y_min); tics point inwards.
    for z in (0, 1):
        bx, by, _ = mapped(-2, -2, z)
        x0, y0 = to_px(bx - r.ht - 4 * r.h, by - r.v / 2)
        x1, y1 = to_px(bx - r.ht, by + r.v / 2)
        c.ink_at(img, 'z tic label at %d' % z, (x0, y0, x1, y1))
    # The base contours are circles: five levels evenly between the sampled extremes, the
    # lowest sample exp(-8) at the corners, the highest 1 at the centre. Their nearest points
    # lie in front of the surface.
    lo = math.exp(-8)
    for k in (1, 3):
        level = lo + k * (1 - lo) / 6
        rad = math.sqrt(-math.log(level))
        ring = [mapped(rad * math.cos(t), rad * math.sin(t), -0.5)
                for t in (i * math.pi / 90 for i in range(180))]
        near = max(ring, key=lambda p: p[2])
        # Contour line types may be light greys.
        c.ink_at(img, 'nearest point of the base contour at %.3f' % level, box(near[0], near[1]),
                 light=True)
    peak = mapped(0, 0, 1)
    c.ink_at(img, 'top of the bump', box(peak[0], peak[1]))
    # Above the bump, below the key: nothing.
    c.ink_at(img, 'nothing above the bump', box(peak[0], peak[1] + 3 * r.v), False)


def frame_map(img, r, c):
    """The device-to-pixel map of a reader that places or scales the picture its own way,
    found from the 2D frame: its edges are the outermost rows and columns dark over more
    than half the frame's extent."""
    rows = [y for y in range(img.h) if img.count(0, y, img.w - 1, y) > 0.5 * img.w * 0.6]
    cols = [x for x in range(img.w) if img.count(x, 0, x, img.h - 1) > 0.5 * img.h * 0.4]
    if not rows or not cols:
        c.expect('frame found', False)
        return None
    top, bottom, left, right = rows[0], rows[-1], cols[0], cols[-1]
    c.expect('frame found', right - left > 50 and bottom - top > 30,
             'columns %d..%d, rows %d..%d' % (left, right, top, bottom))
    xl, xr, yb, yt = frame_2d(r)
    a, cc = (right - left) / (xr - xl), -(bottom - top) / (yt - yb)
    return a, left - a * xl, cc, bottom - cc * yb


def main():
    kind, image, metrics, affine = sys.argv[1:5]
    name = sys.argv[5] if len(sys.argv) > 5 else kind
    img, checks, row = pixels.Image(image), pixels.Checks(name), Row(metrics)
    if affine == 'frame':
        found = frame_map(img, row, checks)
        if found is None:
            checks.done()
        a, b, cc, d = found
        to_px = lambda u, v: (a * u + b, cc * v + d)
    elif len(affine.split()) == 6:  # a turned page: each pixel axis may take both
        a, b, e, cc, d, f = (float(x) for x in affine.split())
        to_px = lambda u, v: (a * u + b * v + e, cc * u + d * v + f)
    else:
        a, b, cc, d = (float(x) for x in affine.split())
        to_px = lambda u, v: (a * u + b, cc * v + d)
    (check_2d if kind == '2d' else check_3d)(img, row, to_px, checks)
    checks.done()


if __name__ == '__main__':
    main()
