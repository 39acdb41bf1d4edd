#!/usr/bin/env python3
"""Derives the expected files of the texdraw, pstricks and gpic cases from the written rules
of these drivers, the test pattern and the shared point routine: an independent model, not
a capture of the program's output. Run from this directory: python3 derive_expected.py
(it writes into ../pstricks and ../gpic as well)."""
import math
import os
import struct


def f32(d):  # the size factors are single precision
    return struct.unpack("f", struct.pack("f", d))[0]


def trunc(d):
    return int(math.trunc(d))


def cdiv(a, b):  # C integer division, toward zero
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Driver:
    v_char, h_char, v_tic, h_tic = 45, 22, 20, 20

    def __init__(self, xsize=1.0, ysize=1.0):
        self.xsize, self.ysize = xsize, ysize
        self.xmax, self.ymax = 1500, 900
        self.out = []

    def w(self, s):
        self.out.append(s)

    def scale(self, xs, ys):
        self.xmax, self.ymax = trunc(1500 * xs), trunc(900 * ys)
        return 1


class Texdraw(Driver):
    widths = {-2: 4, -1: 3, 0: 3, 1: 4, 2: 6}
    points = ["\\rmove(0 4)\\htext{$\\Diamond$}", "\\htext{$+$}", "\\rmove(0 4)\\htext{$\\Box$}",
              "\\htext{$\\times$}", "\\htext{$\\triangle$}", "\\htext{$\\star$}",
              # the open circles take "r:" (texdraw rejects "f:" here)
              "\\lcir r:9", "\\lcir r:12", "\\lcir r:16",
              "\\fcir f:0.9 r:9", "\\fcir f:0.9 r:12", "\\fcir f:0.9 r:16"]

    def init(self):
        self.px = self.py = 0
        self.inline = False
        self.just = 0
        self.ang = 0
        self.linetype(-1)
        self.w("% TRELVIX: LaTeX using TEXDRAW macros\n")

    def graphics(self):
        self.w("\\begin{texdraw}\n\\normalsize\n\\ifx\\pathDEFINED\\relax\\else\\let\\pathDEFINED\\relax\n"
               " \\def\\QtGfr{\\ifx (\\TGre \\let\\YhetT\\cpath\\else\\let\\YhetT\\relax\\fi\\YhetT}\n"
               " \\def\\path (#1 #2){\\move (#1 #2)\\futurelet\\TGre\\QtGfr}\n"
               " \\def\\cpath (#1 #2){\\lvec (#1 #2)\\futurelet\\TGre\\QtGfr}\n"
               "\\fi\n\\drawdim pt\n\\setunitscale 0.24\n\\linewd 3\n\\textref h:L v:C\n")
        self.type = self.last_type = 0
        self.last_just = 0

    def endline(self):
        if self.inline:
            self.w("\n")
            self.inline = False

    def text(self):
        self.endline()
        self.w("\\end{texdraw}\n")

    def reset(self):
        self.endline()

    def linetype(self, lt):
        self.endline()
        self.type = lt if lt <= 2 else lt % 3

    def move(self, x, y):
        self.endline()
        self.px, self.py = x, y

    def vector(self, x, y):
        if not self.inline:
            self.inline = True
            if self.type != self.last_type:
                if self.widths[self.type] != self.widths[self.last_type]:
                    self.w("\\linewd %d\n" % self.widths[self.type])
                self.last_type = self.type
            self.w("\\path (%d %d)" % (self.px, self.py))
            self.count = 1
        else:
            if self.count == 5:
                self.w("\n\\cpath ")
                self.count = 1
            else:
                self.count += 1
        self.w("(%d %d)" % (x, y))
        self.px, self.py = x, y

    def point(self, x, y, n):
        self.move(x, y)
        self.w("\\move (%d %d)\n" % (x, y))
        if self.last_just != 1:
            self.w("\\textref h:C v:C ")
            self.last_just = 1
        self.w((self.points[n % 12] if n >= 0 else "\\htext{$\\cdot$}") + "\n")

    def arrow(self, sx, sy, ex, ey, head):
        self.w("\\move (%d %d)\\%svec (%d %d)" % (sx, sy, "a" if head else "l", ex, ey))
        self.px, self.py = ex, ey

    def put_text(self, x, y, s):
        self.endline()
        self.w("\\move (%d %d)" % (x, y))
        if self.just != self.last_just:
            self.last_just = self.just
            self.w(["\\textref h:L v:C ", "\\textref h:C v:C ", "\\textref h:R v:C "][self.just])
        self.w("\\%stext{%s}\n" % ("v" if self.ang else "h", s))

    def justify_text(self, m):
        self.just = m
        return 1

    def text_angle(self, a):
        self.ang = a
        return 1


class Pstricks(Driver):
    lines = {-2: "\\psset{linewidth=0.35pt,linestyle=solid}",
             -1: "\\psset{linewidth=0.3pt,linestyle=dotted,dotsep=1pt}",
             0: "\\psset{linewidth=0.35pt,linestyle=solid}",
             1: "\\psset{linewidth=0.35pt,linestyle=dashed,dash=5pt 3pt}",
             2: "\\psset{linewidth=0.35pt,linestyle=dotted,dotsep=3pt}",
             3: "\\psset{linewidth=0.35pt,linestyle=dashed,dash=10pt 3pt}"}
    points = ["square, dotangle=45", "+", "square", "+, dotangle=45", "triangle", "pentagon", "o",
              "square*, dotangle=45", "square*", "triangle*", "pentagon*", "*"]

    def init(self):
        self.px = self.py = 0
        self.inline = False
        self.just = self.ang = 0
        self.linetype(-1)
        self.w("% TRELVIX: LaTeX picture using PSTRICKS macros\n\\psset{unit=0.240900pt}\n"
               "\\psset{arrowsize=3pt 3.2 1.4 .3}\n")

    def graphics(self):
        self.w("\\begin{pspicture}(0,0)(%d,%d)\n\\tenrm\n" % (self.xmax, self.ymax))

    def endline(self):
        if self.inline:
            self.w("\n")
            self.inline = False

    def text(self):
        self.endline()
        self.w("\\end{pspicture}\n")

    def reset(self):
        self.endline()

    def linetype(self, lt):
        self.endline()
        self.type = lt if lt <= 3 else lt % 4

    def move(self, x, y):
        self.endline()
        self.px, self.py = x, y

    def vector(self, x, y):
        if not self.inline:
            self.inline = True
            self.w("%s\\psline(%d,%d)" % (self.lines[self.type], self.px, self.py))
            self.count = 1
        elif self.count == 50:
            self.w("\n%s\\psline(%d,%d)" % (self.lines[self.type], self.px, self.py))
            self.count = 1
        else:
            self.count += 1
        self.w("(%d,%d)" % (x, y))
        self.px, self.py = x, y

    def point(self, x, y, n):
        self.move(x, y)
        if n < 0:
            self.w("\\qdisk(%d,%d){0.250000pt}\n" % (x, y))
        else:
            self.w("\\psset{dotstyle=%s}\\psdots(%d,%d)\n" % (self.points[n % 12], x, y))

    def arrow(self, sx, sy, ex, ey, head):
        self.w("\\psline[linestyle=solid]%s(%d,%d)(%d,%d)\n" % ("{->}" if head else "", sx, sy, ex, ey))
        self.px, self.py = ex, ey

    def put_text(self, x, y, s):
        self.endline()
        self.w("\\rput" + ["[l]", "", "[r]"][self.just] + ("{L}" if self.ang == 1 else "")
               + "(%d,%d){%s}\n" % (x, y, s))

    def justify_text(self, m):
        self.just = m
        return 1

    def text_angle(self, a):
        self.ang = a
        return 1


class Gpic(Driver):
    lines = {-2: "thickness 1.0", -1: "", 0: "", 1: "dotted", 2: "dashed 0.05", 3: "dashed 0.075"}

    def __init__(self, ox=0.0, oy=0.0, **kw):
        super().__init__(**kw)
        self.ox, self.oy = ox, oy

    def init(self):
        self.count = 0
        self.just = 0
        self.linetype(-1)
        self.w('.\\"TRELVIX: GROFF picture using the gpic preprocessor\n')

    def graphics(self):
        self.w(".PS %f %f\nx=%f; y=%f\n" % (self.xmax / 300, self.ymax / 300, self.ox, self.oy))
        self.count = 0

    def close_line(self):
        if self.count > 0:
            self.w("; reset linewid\n")
            self.count = 0

    def text(self):
        self.close_line()
        self.w(".PE\n")

    def reset(self):
        pass

    def linetype(self, lt):
        self.type = lt if lt <= 3 else lt % 4

    def move(self, x, y):
        self.close_line()
        self.w("move to (x+%f,y+%f)\n" % (x / 300, y / 300))
        self.count = 1

    def vector(self, x, y):
        if self.count == 1:
            self.w("line %s to (x+%f,y+%f)" % (self.lines[self.type], x / 300, y / 300))
        else:
            self.w(" \\\n   then to (x+%f,y+%f)" % (x / 300, y / 300))
        self.count += 1

    def point(self, x, y, n):
        # the shared line_and_point: line type 0, then the shared symbol
        self.linetype(0)
        do_point(self, x, y, n)

    def arrow(self, sx, sy, ex, ey, head):
        self.close_line()
        v = (sx / 300, sy / 300, ex / 300, ey / 300)
        if head:
            self.w("arrowhead=7; arrow from x+%f,y+%f to x+%f,y+%f\n" % v)
        else:
            self.w("line from x+%f,y+%f to x+%f,y+%f\n" % v)

    def put_text(self, x, y, s):
        self.close_line()
        self.w('"%s" %sat x+%f,y+%f\n' % (s, ["ljust ", " ", "rjust "][self.just], x / 300, y / 300))

    def justify_text(self, m):
        self.just = m
        return 1

    def text_angle(self, a):
        self.close_line()
        return 0


def do_point(t, x, y, n):
    M, V = t.move, t.vector
    if n < 0:
        M(x, y); V(x, y)
        return
    h, v = t.h_tic // 2, t.v_tic // 2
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


def test_pattern(t):
    """The `test` command's drawing, in the order its steps give."""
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
    t.justify_text(1)   # all three drivers justify
    t.put_text(cx, cy + 5 * vc, "centre+d text")
    t.justify_text(2)
    t.put_text(cx, cy + 4 * vc, "right justified")
    if t.text_angle(1):
        t.justify_text(1)
        t.put_text(vc, cy, "rotated ce+ntred text")
    else:
        t.justify_text(0)
        t.put_text(2 * hc, cy - 2 * vc, "Can't rotate text")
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


def case(folder, name, fname, t, pictures):
    path = os.path.join(folder, name + ".files")
    os.makedirs(path, exist_ok=True)
    t.init()
    for kind in pictures:
        if kind == "test":
            test_pattern(t)
        else:  # clear: graphics and text without scale or drawing
            t.graphics()
            t.text()
    t.reset()
    with open(os.path.join(path, fname), "w") as f:
        f.write("".join(t.out))


case(".", "test", "x.tex", Texdraw(), ["test"])
# Doubled size, two pictures: the second header forgets the remembered justification.
case(".", "test_size_two_pictures", "x.tex", Texdraw(xsize=2.0, ysize=2.0), ["test", "test"])
case("../pstricks", "test", "x.tex", Pstricks(), ["test"])
# 1500 and 900 times the single-precision 0.7 truncate to 1049 and 629.
case("../pstricks", "test_size", "x.tex", Pstricks(xsize=f32(0.7), ysize=f32(0.7)), ["test"])
case("../gpic", "test", "x.pic", Gpic(), ["test"])
case("../gpic", "test_origin_two_pictures", "x.pic", Gpic(ox=1.0, oy=2.5), ["test", "clear"])
