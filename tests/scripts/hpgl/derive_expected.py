#!/usr/bin/env python3
"""Derives the expected files of these cases from the written rules of the hpgl and pcl5
terminals, the test pattern and the shared point and arrow routines: an independent model,
not a capture of the program's output. Run from this directory: python3 derive_expected.py

Besides the byte rules, the model follows the choices of this driver family:
- "IN" and "SP0" make the device forget its pen, so every picture selects its first pen
  (line type) again and writes its first move;
- a label moves the pen, so the position after a label is unknown (hpgl writes the next
  move even to the same point);
- label texts keep only printable ASCII (control bytes become blanks, others "?");
- the pcl5 option text names the point size of the font, also for the fixed font.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from term_model import do_arrow, do_point, f32, run, trunc, write  # noqa: E402

ESC, ETX = "\x1b", "\x03"


def clamp_device(v):  # device_coord: negative coordinates become 0
    return max(0, v)


def label(s):
    return "".join(c if 32 <= ord(c) < 127 else (" " if ord(c) < 32 or ord(c) == 127 else "?")
                   for c in s)


def encode(n):
    """HP-GL/2 base-64 PE number: sign in the lowest bit, 6-bit groups, low group first;
    63 + d while more follow, 191 + d for the last."""
    v = 2 * n if n >= 0 else 1 - 2 * n
    out = []
    while True:
        d, v = v % 64, v // 64
        if v > 0:
            out.append(63 + d)
        else:
            out.append(191 + d)
            return bytes(out)


class Driver:
    v_tic = h_tic = 107

    def __init__(self, xsize=1.0, ysize=1.0):
        self.out = bytearray()
        self.xsize, self.ysize = xsize, ysize

    def w(self, s):
        self.out += s.encode("latin-1") if isinstance(s, str) else s

    def scale(self, xs, ys):
        return 0

    def point(self, x, y, n):
        # do_point: only the row's move and vector.
        M = lambda a, b: self.move(clamp_device(a), clamp_device(b))
        V = lambda a, b: self.vector(clamp_device(a), clamp_device(b))
        do_point(M, V, x, y, n, self.h_tic, self.v_tic)

    def arrow(self, sx, sy, ex, ey, head):
        do_arrow(self.move, self.vector, sx, sy, ex, ey, head, self.h_tic, self.v_tic,
                 clamp_device)


class HPGL(Driver):
    xmax, ymax, v_char, h_char = 10000, 7500, 240, 120

    def __init__(self, **kw):
        super().__init__(**kw)
        self.known, self.x, self.y, self.pen_up, self.pen, self.ang = False, -10, -10, True, None, 0

    def init(self):
        pass

    def reset(self):
        pass

    def graphics(self):
        self.w(ESC + ".Y\n" + ESC + ".I81;;17:" + ESC + ".N;19:" + ESC + ".M500:\n")
        self.w("IN;\nSC0,10000,0,7500;\nSR0.800000,1.600000;\n")
        self.ang, self.pen_up, self.pen, self.known = 0, True, None, False

    def text(self):
        self.w("PUSP0;" + ESC + ".Z\n")
        self.pen_up, self.pen = True, None

    def linetype(self, lt):
        pen = (lt + 2) % 6 + 1
        if pen != self.pen:
            self.w("PU;\nSP%d;\n" % pen)
            self.pen, self.pen_up = pen, True

    def move(self, x, y):
        if self.known and (x, y) == (self.x, self.y):
            return
        self.w("PU;PA%d,%d;\n" % (x, y))
        self.pen_up, self.x, self.y, self.known = True, x, y, True

    def vector(self, x, y):
        self.w(("PD;PA%d,%d;\n" if self.pen_up else "PA%d,%d;\n") % (x, y))
        self.pen_up, self.x, self.y, self.known = False, x, y, True

    def put_text(self, x, y, s):
        if self.ang == 1:
            self.move(x + 60, y)
        else:
            self.move(x, y - 60)
        self.w("LB" + label(s) + ETX + "\n")
        self.known = False

    def text_angle(self, a):
        self.ang = a
        self.w("DI0,1;\n" if a == 1 else "DI1,0;\n")
        return 1

    def justify_text(self, m):
        return 0


FONTS = {"univers": (277, 1, 4148), "stick": (277, 0, 48), "cg_times": (277, 1, 4101)}
LT = ["", "4,2", "5,2", "6,2", "7,2", "8,2"]
PW = [".15", ".12", ".08"]


class PCL5(Driver):
    def __init__(self, portrait=False, font="univers", size=None, **kw):
        super().__init__(**kw)
        self.portrait, self.font = portrait, font
        self.v_char, self.h_char = 197, 131
        self.metric = 7.0 if font == "stick" else 14.0
        if size is not None:
            self.v_char = trunc(size * 1016 / 72)
            self.h_char = trunc(2 * self.v_char / 3)
            self.metric = 216 / (2 * size) if font == "stick" else size
        self.xmax, self.ymax = 10000, 7500
        self.in_pe, self.lost, self.lt, self.ang, self.x, self.y = False, False, None, 0, -10, -10

    def init(self):
        self.w(ESC + "E" + ESC + "&l1X" + ESC + ("&l0O" if self.portrait else "&l1O") + "\n")
        self.xmax, self.ymax = (7500, 10000) if self.portrait else (10000, 7500)

    def reset(self):
        self.w(ESC + "%0A" + ESC + "E\n")

    def end_pe(self, sep=";\n"):
        if self.in_pe:
            self.w(sep)
            self.in_pe = False

    def graphics(self):
        symset, spacing, face = FONTS[self.font]
        self.w(ESC + "%%0BINSP1SD1,%d,2,%d," % (symset, spacing))
        self.w(("4,%f," if spacing else "3,%f,") % self.metric)
        self.w("5,0,6,0,7,%d\n" % face)
        self.ang, self.in_pe, self.lost, self.lt = 0, False, True, None

    def text(self):
        self.end_pe()
        self.w(ESC + "%1A" + ESC + "&l0H\n")

    def linetype(self, lt):
        self.end_pe()
        if lt >= 0:
            lt %= 18
        if lt != self.lt:
            if lt >= 0:
                self.w("PW%sLT%s" % (PW[lt // 6], LT[lt % 6]))
            elif lt == -2:
                self.w("PW.2LT")
            elif lt == -1:
                self.w("PW.1LT1,.25")
        self.lt = lt

    def _pair(self, x, y):
        if self.lost:
            self.w(b"=" + encode(x) + encode(y) + b"\n")
            self.lost = False
        else:
            self.w(encode(x - self.x) + encode(y - self.y) + b"\n")
        self.x, self.y = x, y

    def point(self, x, y, n):
        # mended: symbols are solid ("LT" alone), then the curve's dash is set again
        dash = "1,.25" if self.lt == -1 else LT[self.lt % 6] if self.lt is not None and self.lt >= 0 else ""
        if not dash:
            Driver.point(self, x, y, n)
            return
        self.end_pe()
        self.w("LT")
        Driver.point(self, x, y, n)
        self.end_pe()
        self.w("LT" + dash)

    def move(self, x, y):
        if self.in_pe:
            self.w("<")
        else:
            self.w("PE<")
            self.in_pe = True
        self._pair(x, y)

    def vector(self, x, y):
        if not self.in_pe:
            self.w("PE")
            self.in_pe = True
        self._pair(x, y)

    def put_text(self, x, y, s):
        q = self.v_char // 4
        if self.ang == 1:
            self.move(x + q, y)
        else:
            self.move(x, y - q)
        self.end_pe()
        self.w("LB" + label(s) + ETX + "\n")
        self.lost = True

    def text_angle(self, a):
        self.end_pe(";")
        self.w("DI0,1" if a == 1 else "DI1,0")
        self.ang = a
        return 1

    def justify_text(self, m):
        self.end_pe()
        if m in (0, 1, 2):
            self.w(("LO1", "LO4", "LO7")[m])
            return 1
        return 0


def case(name, fname, t, pictures):
    """pictures: "test", "clear", or ("size", xs, ys) to change the factors in between."""
    write(os.path.join(name + ".files", fname), run(t, pictures, clamp_device))


case("hpgl_test_sizes", "x.hpgl", HPGL(), ["test", ("size", 0.5, 0.7), "test", "clear"])
case("pcl5_default_two_pages", "x.pcl", PCL5(), ["test", "test"])
# 12 points: v_char trunc(12 x 1016 / 72) = 169, h_char trunc(338 / 3) = 112, pitch 9.
case("pcl5_portrait_stick", "x.pcl", PCL5(portrait=True, font="stick", size=12), ["test"])
case("pcl5_cgtimes_size", "x.pcl", PCL5(font="cg_times", size=10, xsize=f32(0.6), ysize=f32(0.4)),
     ["test", "clear"])
