#!/usr/bin/env python3
"""Derives the expected files of these cases from the written rules of the PostScript
terminals, the test pattern, the point and arrow routines: an independent model, not a
capture of the program's output. Run from this directory: python3 derive_expected.py"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from term_model import cdiv, do_arrow, f32, run, trunc, write  # noqa: E402

PROLOG = """/M {moveto} bind def
/L {lineto} bind def
/R {rmoveto} bind def
/V {rlineto} bind def
/vpt2 vpt 2 mul def
/hpt2 hpt 2 mul def
/Lshow { currentpoint stroke M
  0 vshift R show } def
/Rshow { currentpoint stroke M
  dup stringwidth pop neg vshift R show } def
/Cshow { currentpoint stroke M
  dup stringwidth pop -2 div vshift R show } def
/DL { Color {setrgbcolor Solid {pop []} if 0 setdash }
 {pop pop pop Solid {pop []} if 0 setdash} ifelse } def
/BL { stroke tvxlinewidth 2 mul setlinewidth } def
/AL { stroke tvxlinewidth 2 div setlinewidth } def
/PL { stroke tvxlinewidth setlinewidth } def
/LTb { BL [] 0 0 0 DL } def
/LTa { AL [1 dl 2 dl] 0 setdash 0 0 0 setrgbcolor } def
/LT0 { PL [] 0 1 0 DL } def
/LT1 { PL [4 dl 2 dl] 0 0 1 DL } def
/LT2 { PL [2 dl 3 dl] 1 0 0 DL } def
/LT3 { PL [1 dl 1.5 dl] 1 0 1 DL } def
/LT4 { PL [5 dl 2 dl 1 dl 2 dl] 0 1 1 DL } def
/LT5 { PL [4 dl 3 dl 1 dl 3 dl] 1 1 0 DL } def
/LT6 { PL [2 dl 2 dl 2 dl 4 dl] 0 0 0 DL } def
/LT7 { PL [2 dl 2 dl 2 dl 2 dl 2 dl 4 dl] 1 0.3 0 DL } def
/LT8 { PL [2 dl 2 dl 2 dl 2 dl 2 dl 2 dl 2 dl 4 dl] 0.5 0.5 0.5 DL } def
/P { stroke [] 0 setdash
  currentlinewidth 2 div sub M
  0 currentlinewidth V stroke } def
/D { stroke [] 0 setdash 2 copy vpt add M
  hpt neg vpt neg V hpt vpt neg V
  hpt vpt V hpt neg vpt V closepath stroke
  P } def
/A { stroke [] 0 setdash vpt sub M 0 vpt2 V
  currentpoint stroke M
  hpt neg vpt neg R hpt2 0 V stroke
  } def
/B { stroke [] 0 setdash 2 copy exch hpt sub exch vpt add M
  0 vpt2 neg V hpt2 0 V 0 vpt2 V
  hpt2 neg 0 V closepath stroke
  P } def
/C { stroke [] 0 setdash exch hpt sub exch vpt add M
  hpt2 vpt2 neg V currentpoint stroke M
  hpt2 neg 0 R hpt2 vpt2 V stroke } def
/T { stroke [] 0 setdash 2 copy vpt 1.12 mul add M
  hpt neg vpt -1.62 mul V
  hpt 2 mul 0 V
  hpt neg vpt 1.62 mul V closepath stroke
  P  } def
/S { 2 copy A C} def
/ISOfont { findfont dup length dict begin
  { 1 index /FID ne { def } { pop pop } ifelse } forall
  /Encoding ISOLatin1Encoding 256 array copy
  dup 39 /quotesingle put dup 45 /hyphen put dup 96 /grave put def
  currentdict end /TVX-ISO exch definefont } def
"""
assert PROLOG.count("\n") == 57


def ps_char(c):
    """One character of a label in the Latin-1 re-encoded page font."""
    code = ord(c)
    if code > 0xFF or 0x80 <= code < 0xA0:
        return "?"
    if c in "()\\":
        return "\\" + c
    if code < 32 or code >= 127:
        return "\\%03o" % code
    return c


def cmod(a, b):
    return a - b * cdiv(a, b)


class PS:
    """The "postscript" driver as its rules describe it."""

    def __init__(self, eps=False, portrait=False, color=False, solid=False, font="Helvetica",
                 vchar=140, hchar=84, xsize=1.0, ysize=1.0):
        self.eps, self.portrait = eps, portrait or eps
        self.color, self.solid, self.font = color, solid, font
        self.v_char, self.h_char, self.v_tic, self.h_tic = vchar, hchar, 63, 63
        self.xmax, self.ymax = 7200, 5040
        self.xsize, self.ysize = xsize, ysize
        self.out = []
        self.page = 0
        self.ang = self.just = 0

    def w(self, s):
        self.out.append(s + "\n")

    def box(self):
        f = 0.5 if self.eps else 1.0
        a, u = trunc(720 * f * self.xsize + 50.5), trunc(504 * f * self.ysize + 50.5)
        return (a, u) if self.portrait else (u, a)

    def init(self):
        self.w("%!PS-Adobe-2.0 EPSF-2.0" if self.eps else "%!PS-Adobe-2.0")
        self.w("%%Creator: trelvix")
        self.w("%%DocumentFonts: " + self.font)
        if self.eps:  # mended: the box holds the x label's descenders and the border's width
            m = math.ceil(self.v_char * 0.05 * 0.25 + 0.25)
            bx, by = self.box()
            self.w("%%%%BoundingBox: %d %d %d %d" % (50 - m, 50 - m, bx + m, by + m))
        else:
            self.w("%%%%BoundingBox: 50 50 %d %d" % self.box())
        if not self.eps:
            self.w("%%Pages: (atend)")
        self.w("%%EndComments")
        self.w("/tvxdict 40 dict def")
        self.w("tvxdict begin")
        self.w("/Color %s def" % ("true" if self.color else "false"))
        self.w("/Solid %s def" % ("true" if self.solid else "false"))
        self.w("/tvxlinewidth 5.000 def")
        self.w("/vshift %d def" % cdiv(self.v_char, -3))
        self.w("/dl {10 mul} def")
        self.w("/hpt 31.5 def")
        self.w("/vpt 31.5 def")
        self.out.append(PROLOG)
        self.w("end")
        self.w("%%EndProlog")
        self.page = 0

    def scale(self, xs, ys):
        return 0

    def graphics(self):
        self.page += 1
        if not self.eps:
            self.w("%%%%Page: %d %d" % (self.page, self.page))
        self.w("tvxdict begin")
        self.w("gsave")
        self.w("50 50 translate")
        self.w("0.050 0.050 scale" if self.eps else "0.100 0.100 scale")
        if not self.portrait:
            self.w("90 rotate")
            self.w("0 %d translate" % trunc(-5040 * self.ysize))
        self.w("0 setgray")
        self.w("/%s ISOfont %d scalefont setfont" % (self.font, self.v_char))
        self.w("newpath")
        self.count, self.rel, self.px, self.py, self.last = 0, False, -4000, -4000, -1

    def text(self):
        self.count = 0
        self.w("stroke")
        self.w("grestore")
        self.w("end")
        self.w("showpage")

    def reset(self):
        self.w("%%Trailer")
        if not self.eps:
            self.w("%%%%Pages: %d" % self.page)

    def linetype(self, t):
        i = cmod(t, 9) + 2
        self.rel = False
        if i == self.last:
            return
        self.last = i
        self.w("LT" + "ba012345678"[i])
        self.count = 0

    def _element(self, x, y, draw):
        dx, dy = x - self.px, y - self.py
        a = "%d %d %s" % (x, y, "L" if draw else "M")
        r = "%d %d %s" % (dx, dy, "V" if draw else "R")
        self.w(r if self.rel and len(r) < len(a) else a)
        self.rel = True
        self.count += 1
        self.px, self.py = x, y

    def move(self, x, y):
        if x == self.px and y == self.py and self.rel:
            return
        self._element(x, y, False)

    def vector(self, x, y):
        if x == self.px and y == self.py:
            return
        self._element(x, y, True)
        if self.count > 399:
            self.w("currentpoint stroke M")
            self.count = 0

    def put_text(self, x, y, s):
        if not s:
            return
        self.move(x, y)
        if self.ang != 0:
            self.w("currentpoint gsave translate %d rotate 0 0 M" % (90 * self.ang))
        esc = "".join(ps_char(c) for c in s)
        self.w("(" + esc + ") " + {0: "Lshow", 1: "Cshow"}.get(self.just, "Rshow"))
        if self.ang != 0:
            self.w("grestore")
        self.count, self.rel = 0, False

    def text_angle(self, a):
        self.ang = a
        return 1

    def justify_text(self, m):
        self.just = m
        return 1

    def point(self, x, y, n):
        n = cmod(n, 6)
        if n < -1:
            n = -1
        self.w("%d %d %s" % (x, y, "PDABCTS"[n + 1]))
        self.rel, self.count, self.last = False, 0, -1

    def arrow(self, sx, sy, ex, ey, head):
        do_arrow(self.move, self.vector, sx, sy, ex, ey, head, self.h_tic, self.v_tic)


class PSLATEX(PS):
    def __init__(self, rotate=True, color=False, xsize=1.0, ysize=1.0, font="Helvetica"):
        super().__init__(portrait=True, color=color, vchar=100, hchar=60, font=font,
                         xsize=xsize, ysize=ysize)
        self.rotate = rotate
        self.labels = []

    def init(self):
        self.w("% TRELVIX: LaTeX picture with Postscript")
        self.w("\\setlength{\\unitlength}{0.1bp}")
        self.w("\\special{!")
        PS.init(self)
        self.w("}")

    def scale(self, xs, ys):
        self.xmax, self.ymax = trunc(3600 * xs), trunc(2160 * ys)
        return 1

    def graphics(self):
        self.w("\\begin{picture}(%d,%d)(0,0)" % (self.xmax, self.ymax))
        self.w('\\special{"')
        PS.graphics(self)
        self.w("-500.000000 -500.000000 translate")
        self.labels = []

    def put_text(self, x, y, s):
        if s:
            self.labels.insert(0, (x, y, self.ang, self.just, s))

    def text(self):
        PS.text(self)
        self.w("}")
        for x, y, a, j, s in self.labels:
            line = "\\put(%d,%d){" % (x, y)
            if a == 0:
                line += {0: "\\makebox(0,0)[l]{%s}", 1: "\\makebox(0,0){%s}",
                         2: "\\makebox(0,0)[r]{%s}"}.get(j, "%.0s") % s
            elif a == 1:
                if self.rotate:
                    line += ("%\n\\special{ps: gsave currentpoint currentpoint translate\n"
                             "270 rotate neg exch neg exch translate}%\n")
                line += {0: "\\makebox(0,0)[lb]{\\shortstack{%s}}",
                         1: "\\makebox(0,0)[b]{\\shortstack{%s}}",
                         2: "\\makebox(0,0)[lt]{\\shortstack{%s}}"}.get(j, "%.0s") % s
                if self.rotate:
                    line += "%\n\\special{ps: currentpoint grestore moveto}%\n"
            self.w(line + "}")
        self.w("\\end{picture}")

    def reset(self):
        pass


def case(name, fname, t, pictures):
    write(os.path.join(name + ".files", fname), run(t, pictures))


case("clear_default", "x.ps", PS(), ["clear"])
case("test_landscape_two_pages", "x.ps", PS(), ["test", "test"])
case("test_eps_font", "x.eps", PS(eps=True, color=True, solid=True, font="Times-Roman",
                                  vchar=100, hchar=60), ["test"])
case("test_portrait_size", "x.ps", PS(portrait=True, xsize=0.5, ysize=0.75), ["test"])
case("pslatex_test", "x.tex", PSLATEX(), ["test"])
# 3600 and 2160 times the single-precision 0.7 truncate to 2519 and 1511.
case("pslatex_norotate_size", "x.tex", PSLATEX(rotate=False, xsize=f32(0.7), ysize=f32(0.7)), ["test"])

# Changing the output ends the first file with its trailer; the end of the program ends the
# second one.
case("trailer_on_output_change", "a.ps", PS(), ["clear", "clear"])
case("trailer_on_output_change", "b.ps", PS(portrait=True), ["clear"])
