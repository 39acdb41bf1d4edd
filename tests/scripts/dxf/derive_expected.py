#!/usr/bin/env python3
"""Derives the expected files of these cases from the written rules of the "dxf" terminal,
the test pattern and the shared point and arrow routines: an independent model, not a
capture of the program's output. Run from this directory: python3 derive_expected.py"""
import math
import os
import struct


def f32(d):  # single precision, as the size factors and the text points are
    return struct.unpack("f", struct.pack("f", d))[0]


def trunc(d):
    return int(math.trunc(d))


def cdiv(a, b):  # C integer division, toward zero
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


LAYERS = ["0", "1", "2", "3", "4", "5", "6"]
COLOURS = ["7", "1", "2", "3", "4", "5", "6"]
LINES = ["CONTINUOUS", "DASHED", "HIDDEN", "CENTER", "PHANTOM", "DOT", "DASHDOT"]
LTYPES = [
    ("CONTINUOUS", "Solid line", 0, "0.0", []),
    ("DASHED", " ".join(["__"] * 15), 2, "0.75", ["0.5", "-0.25"]),
    ("HIDDEN", " ".join(["_"] * 23), 2, "0.375", ["0.25", "-0.125"]),
    ("CENTER", " ".join(["____ _"] * 6 + ["____"]), 4, "2.0", ["1.25", "-0.25", "0.25", "-0.25"]),
    ("PHANTOM", " ".join(["_____ _ _"] * 4 + ["____"]), 6, "2.5",
     ["1.25", "-0.25", "0.25", "-0.25", "0.25", "-0.25"]),
    ("DOT", "." * 47, 2, "0.25", ["0.0", "-0.25"]),
    ("DASHDOT", " ".join(["__ ."] * 9 + ["__"]), 4, "1.0", ["0.5", "-0.25", "0.0", "-0.25"]),
]


def num(v):
    return "%-6.3f" % v


class DXF:
    def __init__(self, xsize=1.0, ysize=1.0):
        self.xmax, self.ymax = 7200, 4800
        self.v_char, self.h_char, self.v_tic, self.h_tic = 124, 100, 48, 72
        self.xsize, self.ysize = xsize, ysize
        self.out = []
        self.slot, self.angle, self.just, self.open = 0, 0, 0, False

    def pair(self, code, value):
        self.out.append(code + "\n" + value + "\n")

    def init(self):
        self.slot, self.angle, self.open = 0, 0, False

    def reset(self):
        pass

    def scale(self, xs, ys):
        return 0

    def graphics(self):
        X, Y = num(self.xmax / 60), num(self.ymax / 60)
        head = [("999", "% TRELVIX: dxf file for AutoCad"), ("  0", "SECTION"), ("  2", "HEADER"),
                ("  9", "$EXTMIN"), (" 10", "0.000"), (" 20", "0.000"),
                ("  9", "$EXTMAX"), (" 10", X), (" 20", Y),
                ("  9", "$LIMMIN"), (" 10", "0.000"), (" 20", "0.000"),
                ("  9", "$LIMMAX"), (" 10", X), (" 20", Y),
                ("  9", "$TEXTSTYLE"), ("  7", "STANDARD"),
                ("  9", "$TEXTSIZE"), (" 40", num(1.456)),
                ("  9", "$PLINEWID"), (" 40", "%-6.4f" % 0.0351),
                ("  9", "$LTSCALE"), ("  40", num(1)),
                ("  9", "$COORDS"), (" 70", "  1"),
                ("  9", "$CELTYPE"), (" 6", "BYLAYER"),
                ("  9", "$CLAYER"), ("  8", "0"),
                ("  9", "$CECOLOR"), (" 62", "   7"),
                ("  9", "$MENU"), ("  1", "acad"),
                ("  0", "ENDSEC"), ("  0", "SECTION"), ("  2", "TABLES")]
        for c, v in head:
            self.pair(c, v)
        self.pair("0", "TABLE"); self.pair("  2", "LTYPE"); self.pair(" 70", "    7")
        for i, (name, desc, count, total, elements) in enumerate(LTYPES):
            self.pair("0" if i == 0 else "  0", "LTYPE")
            self.pair("  2", name); self.pair(" 70", "    64"); self.pair("  3", desc)
            self.pair(" 72", "    65")
            self.pair(" 73", ("      " if i == 0 else "     ") + str(count))
            self.pair(" 40", total)
            for e in elements:
                self.pair(" 49", e)
        self.pair("  0", "ENDTAB")
        self.pair("  0", "TABLE"); self.pair("  2", "LAYER"); self.pair(" 70", "   7")
        for i in range(7):
            self.pair("  0", "LAYER"); self.pair("  2", LAYERS[i]); self.pair(" 70", "   64")
            self.pair("62", "   " + COLOURS[i]); self.pair("  6", LINES[i])
        self.pair("  0", "ENDTAB"); self.pair("0", "ENDSEC")
        self.pair("  0", "SECTION"); self.pair("  2", "BLOCKS"); self.pair("  0", "ENDSEC")
        self.pair("  0", "SECTION"); self.pair("  2", "ENTITIES")

    def end_polyline(self):
        if self.open:
            self.pair("  0", "SEQEND")
            self.open = False

    def text(self):
        self.end_polyline()
        self.pair("  0", "ENDSEC")
        self.pair("  0", "EOF")

    def linetype(self, t):
        self.slot = abs(t) % 7

    def move(self, x, y):
        self.end_polyline()
        s = self.slot
        self.pair("  0", "POLYLINE"); self.pair("  8", LAYERS[s]); self.pair(" 66", "   1")
        self.pair("  6", LINES[s])
        self.pair("  0", "VERTEX"); self.pair("  8", LAYERS[s]); self.pair("  6", LINES[s])
        self.pair(" 10", num(x / 60)); self.pair(" 20", num(y / 60)); self.pair(" 30", "0.000")
        self.open = True

    def vector(self, x, y):
        s = self.slot
        self.pair("  0", "VERTEX"); self.pair("  8", LAYERS[s]); self.pair("  6", LINES[s])
        self.pair("  10", num(x / 60)); self.pair("  20", num(y / 60)); self.pair("  30", "0.000")

    def put_text(self, x, y, s):
        if not s:
            return
        self.end_polyline()
        n = len(s)  # the test pattern's texts are plain ASCII
        if self.angle == 0:
            p1 = (x - {0: 0, 1: 70.56 * n / 2, 2: 70.56 * n}[self.just], y - 31.2)
            p2 = (x, y - 31.2)
        else:
            p1 = (x + 31.2, y - {0: 0, 1: 70.56 * n / 2, 2: 70.56 * n}[self.just])
            p2 = (x + 31.2, y)
        self.pair("  0", "TEXT"); self.pair("  8", "0")
        self.pair(" 10", num(f32(p1[0]) / 60)); self.pair(" 20", num(f32(p1[1]) / 60))
        self.pair(" 30", "0.000")
        self.pair(" 40", num(1.456)); self.pair("  1", s); self.pair(" 50", num(self.angle))
        self.pair("  7", "STANDARD")
        if self.just in (1, 2):
            self.pair(" 72", str(self.just))
            self.pair(" 11", num(f32(p2[0]) / 60)); self.pair(" 21", num(f32(p2[1]) / 60))
            self.pair(" 31", "0.000")

    def text_angle(self, a):
        self.angle = 90 if a == 1 else 0
        return 1

    def justify_text(self, m):
        self.just = m
        return 1

    def point(self, x, y, number):
        # The shared point routine, through move and vector only.
        M, V = self.move, self.vector
        if number < 0:
            M(x, y); V(x, y)
            return
        h, v = self.h_tic // 2, self.v_tic // 2
        n = number % 6
        if n == 0:
            M(x - h, y); V(x, y - v); V(x + h, y); V(x, y + v); V(x - h, y); M(x, y); V(x, y)
        elif n == 1:
            M(x - h, y); V(x - h, y); V(x + h, y); M(x, y - v); V(x, y - v); V(x, y + v)
        elif n == 2:
            M(x - h, y - v); V(x - h, y - v); V(x + h, y - v); V(x + h, y + v); V(x - h, y + v)
            V(x - h, y - v); M(x, y); V(x, y)
        elif n == 3:
            M(x - h, y - v); V(x - h, y - v); V(x + h, y + v); M(x - h, y + v); V(x - h, y + v)
            V(x + h, y - v)
        elif n == 4:
            M(x, y + 4 * v // 3); V(x - 4 * h // 3, y - 2 * v // 3); V(x + 4 * h // 3, y - 2 * v // 3)
            V(x, y + 4 * v // 3); M(x, y); V(x, y)
        else:
            M(x - h, y); V(x - h, y); V(x + h, y); M(x, y - v); V(x, y - v); V(x, y + v)
            M(x - h, y - v); V(x - h, y - v); V(x + h, y + v); M(x - h, y + v); V(x - h, y + v)
            V(x + h, y - v)

    def arrow(self, sx, sy, ex, ey, head):
        self.move(sx, sy)
        self.vector(ex, ey)
        if not head:
            return
        ln = (self.h_tic + self.v_tic) // 2
        if ex == sx:
            d = trunc(ln / 1.41421 + 0.5)
            if sy < ey:
                d = -d
            self.move(ex - d, ey + d); self.vector(ex, ey); self.vector(ex + d, ey + d)
        else:
            dx, dy = sx - ex, sy - ey
            c = ln / math.sqrt(2.0 * (dx * dx + dy * dy))
            self.move(trunc(ex + c * (dx + dy)), trunc(ey + c * (dy - dx)))
            self.vector(ex, ey)
            self.vector(trunc(ex + c * (dx - dy)), trunc(ey + c * (dy + dx)))


def test_pattern(t):
    """The `test` command's drawing, in the order its steps give (this driver rotates and
    justifies, so every branch that asks is the one taken)."""
    s = t.scale(t.xsize, t.ysize)
    X = t.xmax if s else trunc(t.xmax * t.xsize)
    Y = t.ymax if s else trunc(t.ymax * t.ysize)
    t.graphics()
    cx, cy, ax, ay = X // 2, Y // 2, X // 4, Y // 4
    vc, hc, vt, ht = t.v_char, t.h_char, t.v_tic, t.h_tic
    t.linetype(-2)
    t.move(0, 0); t.vector(X - 1, 0); t.vector(X - 1, Y - 1); t.vector(0, Y - 1); t.vector(0, 0)
    t.justify_text(0)
    t.put_text(5 * hc, Y - 3 * vc, "Terminal Test")
    t.linetype(-1)
    t.move(cx, 0); t.vector(cx, Y - 1); t.move(0, cy); t.vector(X - 1, cy)
    t.linetype(-2)
    t.move(cx - 10 * hc, cy + vc // 2); t.vector(cx + 10 * hc, cy + vc // 2)
    t.vector(cx + 10 * hc, cy - vc // 2); t.vector(cx - 10 * hc, cy - vc // 2)
    t.vector(cx - 10 * hc, cy + vc // 2)
    t.put_text(cx - 10 * hc, cy, "12345678901234567890")
    t.justify_text(0)
    t.put_text(cx, cy + 6 * vc, "left justified")
    t.justify_text(1)
    t.put_text(cx, cy + 5 * vc, "centre+d text")
    t.justify_text(2)
    t.put_text(cx, cy + 4 * vc, "right justified")
    t.text_angle(1)
    t.justify_text(1)
    t.put_text(vc, cy, "rotated ce+ntred text")
    t.justify_text(0)
    t.text_angle(0)
    t.move(cx + 2 * ht, 0); t.vector(cx + 2 * ht, vt)
    t.move(cx, 2 * vt); t.vector(cx + ht, 2 * vt)
    t.put_text(cx + 2 * ht, 2 * vt + vc // 2, "test tics")
    x, y, i = X - 4 * hc - 4 * ht, Y - vc, -2
    while y > vc:
        t.linetype(i)
        t.justify_text(2)
        t.put_text(x, y, str(i + 1))
        t.move(x + hc, y); t.vector(x + 4 * hc, y)
        if i >= -1:
            t.point(x + 4 * hc + 2 * ht, y, i)
        y -= vc
        i += 1
    t.linetype(0)
    L, M = 5 * ht, 5 * vt
    ends = [(ax + L, ay), (ax + cdiv(L, 2), ay + M), (ax, ay + M), (ax - cdiv(L, 2), ay + M),
            (ax - L, ay), (ax - L, ay - M), (ax, ay - M), (ax + L, ay - M)]
    for k, (ex, ey) in enumerate(ends):
        t.arrow(ax, ay, ex, ey, 0 if k == 3 else 1)
    t.text()


def case(name, fname, t, pictures):
    os.makedirs(name + ".files", exist_ok=True)
    t.init()
    for kind in pictures:
        if kind == "test":
            test_pattern(t)
        else:  # clear: graphics and text without drawing
            t.graphics()
            t.text()
    t.reset()
    with open(os.path.join(name + ".files", fname), "w") as f:
        f.write("".join(t.out))


case("test_default", "x.dxf", DXF(), ["test"])
# Half size: the picture shrinks, the header keeps the row's 120 x 80 extents.
case("test_half_size_twice", "x.dxf", DXF(xsize=f32(0.5), ysize=f32(0.5)), ["test", "test"])
case("clear_output_change", "a.dxf", DXF(), ["clear"])
case("clear_output_change", "b.dxf", DXF(), ["clear", "clear"])
