#!/usr/bin/env python3
"""Derives the expected files of the texdraw, pstricks and gpic cases from the written rules
of these drivers, the test pattern and the shared point routine: an independent model, not
a capture of the program's output. Run from this directory: python3 derive_expected.py
(it writes into ../pstricks and ../gpic as well)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from term_model import do_point, f32, run, trunc, write  # noqa: E402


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
              "\\fcir f:0 r:9", "\\fcir f:0 r:12", "\\fcir f:0 r:16"]  # mended: black

    def init(self):
        self.px = self.py = 0
        self.inline = False
        self.just = 0
        self.ang = 0
        self.linetype(-1)
        self.w("% TRELVIX: LaTeX using TEXDRAW macros\n")
        # mended: the picture stands alone, \Diamond and \Box from latexsym's font
        self.w("\\expandafter\\def\\expandafter\\tvxstub\\expandafter{\\csname not@base\\endcsname"
               "\\Diamond}%\n\\ifx\\Diamond\\tvxstub\\font\\tvxlasy=lasy10 "
               "\\def\\Diamond{\\hbox{\\tvxlasy\\char51}}\\def\\Box{\\hbox{\\tvxlasy\\char50}}\\fi\n")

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
    # mended: every symbol sets its own angle, so none inherits the diamond's 45 degrees
    points = [s + (", dotangle=45" if turned else ", dotangle=0") for s, turned in [
        ("square", True), ("+", False), ("square", False), ("+", True), ("triangle", False),
        ("pentagon", False), ("o", False), ("square*", True), ("square*", False),
        ("triangle*", False), ("pentagon*", False), ("*", False)]]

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
        do_point(self.move, self.vector, x, y, n, self.h_tic, self.v_tic)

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


def case(folder, name, fname, t, pictures):
    write(os.path.join(folder, name + ".files", fname), run(t, pictures))


case(".", "test", "x.tex", Texdraw(), ["test"])
# Doubled size, two pictures: the second header forgets the remembered justification.
case(".", "test_size_two_pictures", "x.tex", Texdraw(xsize=2.0, ysize=2.0), ["test", "test"])
case("../pstricks", "test", "x.tex", Pstricks(), ["test"])
# 1500 and 900 times the single-precision 0.7 truncate to 1049 and 629.
case("../pstricks", "test_size", "x.tex", Pstricks(xsize=f32(0.7), ysize=f32(0.7)), ["test"])
case("../gpic", "test", "x.pic", Gpic(), ["test"])
case("../gpic", "test_origin_two_pictures", "x.pic", Gpic(ox=1.0, oy=2.5), ["test", "clear"])
