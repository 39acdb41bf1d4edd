"""Reading rendered rasters (binary PBM, PGM and PPM, comments allowed) and looking at their pixels.

Coordinates are image pixels, column x from the left and row y from the top, unless a
function says otherwise."""
import sys


def read_pnm(path):
    """Returns (width, height, channels, maxval, samples) of a binary P4, P5 or P6 file; a
    bitmap comes back as a grey map of maxval 1 (1 white)."""
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < (3 if data[:2] == b'P4' else 4):
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    magic, w, h = fields[0], int(fields[1]), int(fields[2])
    if magic == b'P4':
        # One bit per pixel, 1 black, rows padded to whole bytes.
        stride, grey = (w + 7) // 8, bytearray()
        for y in range(h):
            row = data[pos + 1 + y * stride:pos + 1 + (y + 1) * stride]
            grey += bytes(0 if row[x >> 3] >> (7 - (x & 7)) & 1 else 1 for x in range(w))
        return w, h, 1, 1, bytes(grey)
    if magic not in (b'P5', b'P6'):
        raise ValueError('%s: not a binary PBM, PGM or PPM' % path)
    return w, h, 3 if magic == b'P6' else 1, int(fields[3]), data[pos + 1:]


class Image:
    def __init__(self, path):
        self.w, self.h, self.ch, self.maxval, self.s = read_pnm(path)

    def rgb(self, x, y):
        i = (y * self.w + x) * self.ch
        if self.ch == 1:
            return (self.s[i],) * 3
        return tuple(self.s[i:i + 3])

    def dark(self, x, y, level=0.5):
        """True where the pixel is darker than LEVEL (0 black, 1 white) in any channel."""
        if not (0 <= x < self.w and 0 <= y < self.h):
            return False
        return min(self.rgb(x, y)) < level * self.maxval

    def ink(self, x, y):
        """True where the pixel is not white."""
        if not (0 <= x < self.w and 0 <= y < self.h):
            return False
        return min(self.rgb(x, y)) < self.maxval

    def count(self, x0, y0, x1, y1, test=None):
        """Pixels in the box [x0, x1] x [y0, y1] (either order) for which TEST holds."""
        test = test or self.dark
        xa, xb = sorted((int(round(x0)), int(round(x1))))
        ya, yb = sorted((int(round(y0)), int(round(y1))))
        return sum(1 for y in range(ya, yb + 1) for x in range(xa, xb + 1) if test(x, y))

    def ink_box(self):
        """(x0, y0, x1, y1) of every non-white pixel, or None."""
        xs, ys = [], []
        for y in range(self.h):
            row = [x for x in range(self.w) if self.ink(x, y)]
            if row:
                xs += (row[0], row[-1])
                ys.append(y)
        if not ys:
            return None
        return min(xs), ys[0], max(xs), ys[-1]


class Checks:
    """Prints one line per expectation and remembers whether any failed."""

    def __init__(self, name=''):
        self.name, self.failed = name, False

    def expect(self, what, ok, detail=''):
        print(('ok   ' if ok else 'FAIL ') + (self.name + ': ' if self.name else '') + what +
              (' (%s)' % detail if detail else ''))
        if not ok:
            self.failed = True

    def ink_at(self, img, what, box, want=True, light=False):
        """Expects dark pixels in BOX (want True) or none (want False); with LIGHT any
        pixel that is not white counts."""
        n = img.count(*box, test=img.ink if light else None)
        self.expect(what, n > 0 if want else n == 0,
                    '%d %s pixels' % (n, 'inked' if light else 'dark'))

    def done(self):
        sys.exit(1 if self.failed else 0)
