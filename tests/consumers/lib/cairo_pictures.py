"""Pixel checks for the png, svg and pdf pictures, once a reader has turned them into a
PPM. Each check knows what the drawing rules put where:

- a device unit is a tenth of a pixel counted from the middle of the border line, so a
  picture of W x H pixels has its corners on the centres of the corner pixels;
- the border is one black pixel wide and lies on pixel centres; the frame of a plot is
  found in the image as the longest dark rows and columns;
- the plot line types have the colours of the colour PostScript table (0 green, 1 blue,
  2 red, 3 magenta, 4 cyan, 5 yellow, 6 black, 7 orange, 8 grey) and wrap after nine;
- texts are black, start at (left), centre on (centre) or end at (right) their point, and
  are centred vertically on it;
- point symbols have half-width and half-height of half the tic length; 0 is a diamond
  with a centre dot, 1 a plus.

Usage: cairo_pictures.py KIND IMAGE.ppm EM SYMBOL_HALF, where EM is the font size in pixels
and SYMBOL_HALF the symbols' half size in pixels. Prints one line per check; exits 1 if
any failed.
"""
import sys

from pixels import read_pnm

COLOURS = [(0, 255, 0), (0, 0, 255), (255, 0, 0), (255, 0, 255), (0, 255, 255),
           (255, 255, 0), (0, 0, 0), (255, 77, 0), (128, 128, 128)]


def read_ppm(path):
    w, h, channels, maxval, samples = read_pnm(path)
    if channels != 3 or maxval != 255:
        raise SystemExit('not an 8-bit binary PPM: %s' % path)
    return w, h, samples


class Picture:
    def __init__(self, path):
        self.w, self.h, self.pix = read_ppm(path)

    def rgb(self, x, y):
        if not (0 <= x < self.w and 0 <= y < self.h):
            return (255, 255, 255)
        i = 3 * (y * self.w + x)
        return tuple(self.pix[i:i + 3])

    def dark(self, x, y, limit=100):
        return max(self.rgb(x, y)) < limit

    def inked(self, x, y):  # anything clearly not white
        return min(self.rgb(x, y)) < 200

    def any(self, test, x0, y0, x1, y1):
        return sum(1 for y in range(int(y0), int(y1) + 1) for x in range(int(x0), int(x1) + 1)
                   if test(x, y))

    def frame(self):
        """The plot frame: the longest dark row and column in each half."""
        w, h = self.w, self.h
        rows = [sum(self.dark(x, y) for x in range(w)) for y in range(h)]
        cols = [sum(self.dark(x, y) for y in range(h)) for x in range(w)]
        top = max(range(h // 2), key=lambda r: rows[r])
        bottom = max(range(h // 2, h), key=lambda r: rows[r])
        left = max(range(w // 2), key=lambda c: cols[c])
        right = max(range(w // 2, w), key=lambda c: cols[c])
        return left, right, top, bottom


def line_type(rgb):
    """The plot line type whose colour, blended with white, explains rgb best, and how much
    of that colour the pixel holds; (None, 0) for white or grey-ish blends of nothing."""
    best, best_err, best_a = None, 1e9, 0
    for n, c in enumerate(COLOURS):
        # rgb = a * c + (1 - a) * white, solved for a in the least-squares sense.
        d = [255 - ci for ci in c]
        dd = sum(x * x for x in d)
        if dd == 0:
            continue
        a = sum((255 - p) * x for p, x in zip(rgb, d)) / dd
        err = sum((255 - p - a * x) ** 2 for p, x in zip(rgb, d))
        if 0.5 < a <= 1.1 and err < best_err:
            best, best_err, best_a = n, err, a
    if best is None or best_err > 3000:
        return None, 0
    return best, best_a


fail = 0


def expect(what, ok, detail=''):
    global fail
    print(('ok   ' if ok else 'FAIL ') + what + (' (%s)' % detail if detail else ''))
    if not ok:
        fail = 1


def check_test_pattern(p, em, half):
    # The frame of the test pattern runs along the picture's edge, corners included.
    for x, y in ((0, 0), (p.w - 1, 0), (0, p.h - 1), (p.w - 1, p.h - 1)):
        # Mostly covered: Chromium draws one-pixel lines without their joins.
        expect('frame reaches corner %d,%d' % (x, y), p.dark(x, y, 100), str(p.rgb(x, y)))
    for x, y in ((p.w // 5, 0), (0, p.h // 3), (p.w - 1, p.h // 3), (p.w // 5, p.h - 1)):
        expect('frame edge at %d,%d' % (x, y), p.dark(x, y, 60), str(p.rgb(x, y)))
    expect('inside the corner is white', not p.inked(2, p.h - 3), str(p.rgb(2, p.h - 3)))
    # The dotted axes through the centre: X/2 and Y/2 device units, on pixel centres.
    cx, cy = (10 * (p.w - 1) + 1) // 2 / 10.0, (10 * (p.h - 1) + 1) // 2 / 10.0
    ax, ay = int(0.5 + cx), int(p.h - 0.5 - cy)
    n = p.any(p.dark, ax, p.h // 4, ax, p.h // 4 + 40)
    expect('dotted vertical axis at column %d' % ax, 8 <= n <= 32, '%d of 41 dark' % n)
    n = p.any(p.dark, p.w // 8, ay, p.w // 8 + 40, ay)
    expect('dotted horizontal axis at row %d' % ay, 8 <= n <= 32, '%d of 41 dark' % n)


def frame_checks(p):
    left, right, top, bottom = p.frame()
    ok = right - left > p.w // 2 and bottom - top > p.h // 2
    expect('frame found at columns %d..%d, rows %d..%d' % (left, right, top, bottom), ok)
    for x, y in ((left, top), (right, top), (left, bottom), (right, bottom)):
        expect('frame reaches corner %d,%d' % (x, y), p.dark(x, y, 100), str(p.rgb(x, y)))
    return left, right, top, bottom


def check_curve(p, em, half):
    """plot [-10:10] [-2:2] sin(x): a green curve through the sine's points."""
    import math
    left, right, top, bottom = frame_checks(p)

    def at(xv, yv):
        return (left + (xv + 10) / 20.0 * (right - left),
                bottom - (yv + 2) / 4.0 * (bottom - top))

    def green(x, y):
        n, a = line_type(p.rgb(x, y))
        return n == 0 and a > 0.6

    for xv in (-8.0, -math.pi / 2, 1.0, math.pi / 2, 3 * math.pi / 2, 8.5):
        x, y = at(xv, math.sin(xv))
        n = p.any(green, x - 2, y - 2, x + 2, y + 2)
        expect('green curve at x = %.2f' % xv, n > 0, '%d pixels' % n)
    for xv, yv in ((math.pi / 2, -1.5), (-math.pi / 2, 1.5), (0, 1.5)):
        x, y = at(xv, yv)
        n = p.any(green, x - 4, y - 4, x + 4, y + 4)
        expect('no curve at %.2f,%.2f' % (xv, yv), n == 0, '%d pixels' % n)
    # The title sits centred above the frame.
    mid = (left + right) // 2
    n = p.any(p.dark, mid - 60, top - 2.5 * em, mid + 60, top - 3)
    expect('title above the frame', n > 20, '%d dark pixels' % n)


def check_colours(p, em, half):
    """plot [0:10] [0:10] 1, 2, ..., 9 without a key: line type k - 1 at y = k."""
    left, right, top, bottom = frame_checks(p)
    for k in range(1, 10):
        y = bottom - k / 10.0 * (bottom - top)
        # Per column, the pixel with the most ink near the line: its hue names the colour
        # whatever the line's width or anti-aliasing, its depth tells black from grey.
        found = {}
        for x in range(left + 5, right - 5):
            px = max((p.rgb(x, yy) for yy in range(int(y) - 3, int(y) + 4)),
                     key=lambda c: sum(255 - v for v in c))
            ink = [255 - v for v in px]
            if sum(ink) < 150:
                continue
            def cos(col):
                ref = [255 - v for v in col]
                return (sum(a * b for a, b in zip(ink, ref)) /
                        (sum(a * a for a in ink) * sum(b * b for b in ref)) ** 0.5)
            n = max(range(len(COLOURS)), key=lambda i: cos(COLOURS[i]))
            if n in (6, 8):
                n = 6 if max(px) < 100 else 8
            found[n] = found.get(n, 0) + 1
        main = max(found, key=found.get) if found else None
        expect('line at y = %d has the colour of line type %d' % (k, k - 1), main == k - 1,
               'found %s' % found)
        # Solid for type 0, dashed for the others: the colour covers only part of the line.
        if main == k - 1:
            share = found[main] / float(right - left - 10)
            if k == 1:
                expect('line type 0 is solid', share > 0.9, '%.2f of the width' % share)
            else:
                expect('line type %d is dashed' % (k - 1), 0.2 < share < 0.9,
                       '%.2f of the width' % share)


def ink_box(p, x0, y0, x1, y1):
    xs, ys = [], []
    for y in range(int(y0), int(y1) + 1):
        for x in range(int(x0), int(x1) + 1):
            if p.dark(x, y, 128):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), max(xs), min(ys), max(ys)


def check_labels(p, em, half):
    """Labels 'HHHHHHHHHH' left at 2,8, 'HHHHH' centred at 5,5, 'HHHHH' right at 8,2 on
    [0:10] x [0:10], nothing else inside the frame."""
    left, right, top, bottom = frame_checks(p)

    def at(xv, yv):
        return (left + xv / 10.0 * (right - left), bottom - yv / 10.0 * (bottom - top))

    # DejaVu Sans: capital H is 0.73 em tall and advances 0.75 em.
    for text, xv, yv, how in (('H' * 10, 2, 8, 'left'), ('H' * 5, 5, 5, 'centre'),
                              ('H' * 5, 8, 2, 'right')):
        x, y = at(xv, yv)
        span = len(text) * em  # more than the text can take
        x0 = {'left': x - em, 'centre': x - span / 2, 'right': x - span}[how]
        box = ink_box(p, x0, y - em, x0 + span + em, y + em)
        label = '%s label at %d,%d' % (how, xv, yv)
        if box is None:
            expect(label + ' has ink', False)
            continue
        bx0, bx1, by0, by1 = box
        width, height = bx1 - bx0 + 1, by1 - by0 + 1
        want = len(text) * 0.75 * em
        expect(label + ': width of %d capitals' % len(text), 0.8 * want <= width <= 1.15 * want,
               '%d pixels, about %.0f expected' % (width, want))
        expect(label + ': height of a capital', 0.6 * em <= height <= 0.9 * em,
               '%d pixels for em %.1f' % (height, em))
        expect(label + ': centred on its point vertically', abs((by0 + by1) / 2.0 - y) <= 2,
               'ink rows %d..%d, point %.1f' % (by0, by1, y))
        if how == 'left':
            ok, d = abs(bx0 - x) <= 0.15 * em + 2, 'starts at %d, point %.1f' % (bx0, x)
        elif how == 'centre':
            ok, d = abs((bx0 + bx1) / 2.0 - x) <= 2, 'ink %d..%d, point %.1f' % (bx0, bx1, x)
        else:
            ok, d = abs(bx1 - x) <= 0.15 * em + 2, 'ends at %d, point %.1f' % (bx1, x)
        expect(label + ': placed ' + how, ok, d)


def check_points(p, em, half):
    """Point type 0 (diamond, green) at 5,5 and type 1 (plus, blue) at 2,2 on [0:10]^2."""
    left, right, top, bottom = frame_checks(p)

    def at(xv, yv):
        return (left + xv / 10.0 * (right - left), bottom - yv / 10.0 * (bottom - top))

    def of(n):
        def test(x, y):
            t, a = line_type(p.rgb(x, y))
            return t == n and a > 0.4
        return test

    h = half
    x, y = at(5, 5)
    x, y = int(round(x)), int(round(y))
    green = of(0)
    expect('diamond: centre dot', p.any(green, x - 1, y - 1, x + 1, y + 1) > 0)
    for dx, dy in ((-h, 0), (h, 0), (0, -h), (0, h)):
        expect('diamond: vertex at %+d,%+d' % (dx, dy),
               p.any(green, x + dx - 1, y + dy - 1, x + dx + 1, y + dy + 1) > 0)
    for dx, dy in ((-h, -h), (h, -h), (-h, h), (h, h)):
        expect('diamond: no square corner at %+d,%+d' % (dx, dy),
               p.any(p.inked, x + dx, y + dy, x + dx, y + dy) == 0, str(p.rgb(x + dx, y + dy)))
    x, y = at(2, 2)
    x, y = int(round(x)), int(round(y))
    blue = of(1)
    for dx, dy in ((-h + 1, 0), (h - 1, 0), (0, -h + 1), (0, h - 1), (0, 0)):
        expect('plus: arm at %+d,%+d' % (dx, dy),
               p.any(blue, x + dx - 1, y + dy - 1, x + dx + 1, y + dy + 1) > 0)
    for dx, dy in ((-h + 1, -h + 1), (h - 1, h - 1), (-h + 1, h - 1), (h - 1, -h + 1)):
        expect('plus: empty diagonal at %+d,%+d' % (dx, dy),
               p.any(p.inked, x + dx, y + dy, x + dx, y + dy) == 0, str(p.rgb(x + dx, y + dy)))


def check_any_ink(p, em, half):
    n = p.any(p.dark, 0, 0, p.w - 1, p.h - 1)
    expect('the picture has a drawing', n > 500, '%d dark pixels' % n)


def check_same(a_path, b_path):
    """Two renderings of one picture: at most a few per cent of the pixels differ much."""
    a, b = Picture(a_path), Picture(b_path)
    expect('same size %dx%d and %dx%d' % (a.w, a.h, b.w, b.h), (a.w, a.h) == (b.w, b.h))
    if (a.w, a.h) != (b.w, b.h):
        return
    differ = 0
    for y in range(a.h):
        for x in range(a.w):
            if max(abs(u - v) for u, v in zip(a.rgb(x, y), b.rgb(x, y))) > 128:
                differ += 1
    share = differ / float(a.w * a.h)
    expect('the two renderings agree', share < 0.01, '%.4f of the pixels differ' % share)


CHECKS = {'test': check_test_pattern, 'curve': check_curve, 'colours': check_colours,
          'labels': check_labels, 'points': check_points, 'ink': check_any_ink}

if __name__ == '__main__':
    if sys.argv[1] == 'same':
        check_same(sys.argv[2], sys.argv[3])
    else:
        CHECKS[sys.argv[1]](Picture(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]))
    sys.exit(fail)
