"""What the driver models of the derive_expected.py scripts share: C arithmetic, the `test`
command's drawing, and the point and arrow routines of drivers that have none of their own.
A driver model t has xmax, ymax, v_char, h_char, v_tic, h_tic, xsize, ysize, out (a list of
texts or a bytearray) and the entry points init, reset, scale, graphics, text, linetype, move,
vector, put_text, justify_text, text_angle, point and arrow."""
import math
import os
import struct


def f32(d):  # single precision, as the size factors and text points are
    return struct.unpack("f", struct.pack("f", d))[0]


def trunc(d):
    return int(math.trunc(d))


def cdiv(a, b):  # C integer division, toward zero
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def same(v):
    return v


def do_point(move, vector, x, y, n, h_tic, v_tic):
    """The shared point symbols, drawn through move and vector only."""
    M, V = move, vector
    if n < 0:
        M(x, y); V(x, y)
        return
    h, v = h_tic // 2, v_tic // 2
    k = n % 6
    if k == 0:
        M(x - h, y); V(x, y - v); V(x + h, y); V(x, y + v); V(x - h, y); M(x, y); V(x, y)
    elif k == 1:
        M(x - h, y); V(x - h, y); V(x + h, y); M(x, y - v); V(x, y - v); V(x, y + v)
    elif k == 2:
        M(x - h, y - v); V(x - h, y - v); V(x + h, y - v); V(x + h, y + v); V(x - h, y + v)
        V(x - h, y - v); M(x, y); V(x, y)
    elif k == 3:
        M(x - h, y - v); V(x - h, y - v); V(x + h, y + v); M(x - h, y + v); V(x - h, y + v)
        V(x + h, y - v)
    elif k == 4:
        M(x, y + 4 * v // 3); V(x - 4 * h // 3, y - 2 * v // 3); V(x + 4 * h // 3, y - 2 * v // 3)
        V(x, y + 4 * v // 3); M(x, y); V(x, y)
    else:
        M(x - h, y); V(x - h, y); V(x + h, y); M(x, y - v); V(x, y - v); V(x, y + v)
        M(x - h, y - v); V(x - h, y - v); V(x + h, y + v); M(x - h, y + v); V(x - h, y + v)
        V(x + h, y - v)


def do_arrow(move, vector, sx, sy, ex, ey, head, h_tic, v_tic, coord=same):
    """The shared arrow: shaft, then two 45-degree barbs through the tip. coord maps each
    barb end (drivers that keep coordinates on the device)."""
    move(sx, sy)
    vector(ex, ey)
    if not head:
        return
    ln = (h_tic + v_tic) // 2
    if ex == sx:
        d = trunc(ln / 1.41421 + 0.5)
        if sy < ey:
            d = -d
        move(coord(ex - d), coord(ey + d))
        vector(ex, ey)
        vector(coord(ex + d), coord(ey + d))
    else:
        dx, dy = sx - ex, sy - ey
        c = ln / math.sqrt(2.0 * (dx * dx + dy * dy))
        move(coord(trunc(ex + c * (dx + dy))), coord(trunc(ey + c * (dy - dx))))
        vector(ex, ey)
        vector(coord(trunc(ex + c * (dx - dy))), coord(trunc(ey + c * (dy + dx))))


def test_pattern(t, coord=same):
    """The `test` command's drawing, in the order its steps give; the driver's answers to
    scale, justify_text and text_angle choose the branches. coord maps every position the
    pattern hands to move, vector and put_text, and each arrow's end."""
    s = t.scale(t.xsize, t.ysize)
    X = t.xmax if s else trunc(t.xmax * t.xsize)
    Y = t.ymax if s else trunc(t.ymax * t.ysize)
    t.graphics()
    cx, cy, ax, ay = X // 2, Y // 2, X // 4, Y // 4
    vc, hc, vt, ht = t.v_char, t.h_char, t.v_tic, t.h_tic
    C = coord
    move = lambda x, y: t.move(C(x), C(y))
    vector = lambda x, y: t.vector(C(x), C(y))
    put = lambda x, y, s: t.put_text(C(x), C(y), s)
    t.linetype(-2)
    move(0, 0); vector(X - 1, 0); vector(X - 1, Y - 1); vector(0, Y - 1); vector(0, 0)
    t.justify_text(0)
    put(5 * hc, Y - 3 * vc, "Terminal Test")
    t.linetype(-1)
    move(cx, 0); vector(cx, Y - 1); move(0, cy); vector(X - 1, cy)
    t.linetype(-2)
    move(cx - 10 * hc, cy + vc // 2); vector(cx + 10 * hc, cy + vc // 2)
    vector(cx + 10 * hc, cy - vc // 2); vector(cx - 10 * hc, cy - vc // 2)
    vector(cx - 10 * hc, cy + vc // 2)
    put(cx - 10 * hc, cy, "12345678901234567890")
    t.justify_text(0)
    put(cx, cy + 6 * vc, "left justified")
    if t.justify_text(1):
        put(cx, cy + 5 * vc, "centre+d text")
    else:
        put(cx - (13 * hc) // 2, cy + 5 * vc, "centre+d text")
    if t.justify_text(2):
        put(cx, cy + 4 * vc, "right justified")
    else:
        put(cx - 15 * hc, cy + 4 * vc, "right justified")
    if t.text_angle(1):
        if t.justify_text(1):
            put(vc, cy, "rotated ce+ntred text")
        else:
            put(vc, cy - (21 * hc) // 2, "rotated ce+ntred text")
    else:
        t.justify_text(0)
        put(2 * hc, cy - 2 * vc, "Can't rotate text")
    t.justify_text(0)
    t.text_angle(0)
    move(cx + 2 * ht, 0); vector(cx + 2 * ht, vt)
    move(cx, 2 * vt); vector(cx + ht, 2 * vt)
    put(cx + 2 * ht, 2 * vt + vc // 2, "test tics")
    x, y, i = X - 4 * hc - 4 * ht, Y - vc, -2
    while y > vc:
        t.linetype(i)
        lab = str(i + 1)
        if t.justify_text(2):
            put(x, y, lab)
        else:
            put(x - len(lab) * hc, y, lab)
        move(x + hc, y); vector(x + 4 * hc, y)
        if i >= -1:
            t.point(x + 4 * hc + 2 * ht, y, i)
        y -= vc
        i += 1
    t.linetype(0)
    L, M = 5 * ht, 5 * vt
    ends = [(ax + L, ay), (ax + cdiv(L, 2), ay + M), (ax, ay + M), (ax - cdiv(L, 2), ay + M),
            (ax - L, ay), (ax - L, ay - M), (ax, ay - M), (ax + L, ay - M)]
    for k, (ex, ey) in enumerate(ends):
        t.arrow(ax, ay, C(ex), C(ey), 0 if k == 3 else 1)
    t.text()


def run(t, pictures, coord=same):
    """One output file: init, each picture ("test"; "clear", graphics and text without scale
    or drawing; ("size", xs, ys) to change the size factors in between), reset. Returns what
    was written."""
    t.init()
    for p in pictures:
        if p == "test":
            test_pattern(t, coord)
        elif p == "clear":
            t.graphics()
            t.text()
        else:
            t.xsize, t.ysize = f32(p[1]), f32(p[2])
    t.reset()
    return bytes(t.out) if isinstance(t.out, bytearray) else "".join(t.out)


def write(path, data):
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    if isinstance(data, bytes):
        with open(path, "wb") as f:
            f.write(data)
    else:
        with open(path, "w", newline="") as f:
            f.write(data)
