#!/usr/bin/env python3
"""Derives the expected files of these cases from the written rules of the "dxf" terminal,
the test pattern and the shared point and arrow routines: an independent model, not a
capture of the program's output. Run from this directory: python3 derive_expected.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from term_model import do_arrow, do_point, f32, run, write  # noqa: E402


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
        self.style = ("CONTINUOUS", 1)

    def pair(self, code, value):
        self.out.append(code + "\n" + value + "\n")

    def init(self):
        self.slot, self.angle, self.open = 0, 0, False
        self.style = ("CONTINUOUS", 1)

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

    # mended: the entities carry a style apart from the layer's, so no curve looks like the
    # border (solid black) or the grid (dotted grey), and none is yellow
    CURVES = [("CONTINUOUS", 1), ("DASHED", 5), ("HIDDEN", 3), ("CENTER", 6), ("PHANTOM", 30),
              ("DASHDOT", 1), ("DASHED", 3)]

    def linetype(self, t):
        self.slot = abs(t) % 7
        self.style = ("CONTINUOUS", 7) if t == -2 else ("DOT", 8) if t < 0 else self.CURVES[t % 7]

    def move(self, x, y):
        self.end_polyline()
        s = self.slot
        self.pair("  0", "POLYLINE"); self.pair("  8", LAYERS[s]); self.pair(" 66", "   1")
        self.pair("  6", self.style[0]); self.pair(" 62", str(self.style[1]))
        self.pair("  0", "VERTEX"); self.pair("  8", LAYERS[s]); self.pair("  6", self.style[0])
        self.pair(" 10", num(x / 60)); self.pair(" 20", num(y / 60)); self.pair(" 30", "0.000")
        self.open = True

    def vector(self, x, y):
        s = self.slot
        self.pair("  0", "VERTEX"); self.pair("  8", LAYERS[s]); self.pair("  6", self.style[0])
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
        do_point(self.move, self.vector, x, y, number, self.h_tic, self.v_tic)

    def arrow(self, sx, sy, ex, ey, head):
        do_arrow(self.move, self.vector, sx, sy, ex, ey, head, self.h_tic, self.v_tic)


def case(name, fname, t, pictures):
    write(os.path.join(name + ".files", fname), run(t, pictures))


case("test_default", "x.dxf", DXF(), ["test"])
# Half size: the picture shrinks, the header keeps the row's 120 x 80 extents.
case("test_half_size_twice", "x.dxf", DXF(xsize=f32(0.5), ysize=f32(0.5)), ["test", "test"])
case("clear_output_change", "a.dxf", DXF(), ["clear"])
case("clear_output_change", "b.dxf", DXF(), ["clear", "clear"])
