#!/usr/bin/env python3
"""Derives the expected files of the aifm and mif script cases from the written rules: the
test pattern, the shared point and arrow routines, and each driver's output rules, modelled
here independently of the program. Run from this directory: python3 derive_expected.py
(it writes into ./*.files/ and ../mif/*.files/)."""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
from term_model import do_arrow, do_point, f32, run, write  # noqa: E402


# ---- Adobe Illustrator ----

AI_STYLES = [(1, "0 0 0 1 K", "[] 0 d"), (0.25, "0 0 0 1 K", "[1 2] 0 d"),
             (0.5, "1 0 1 0 K", "[] 0 d"), (0.5, "1 1 0 0 K", "[4 2] 0 d"),
             (0.5, "0 1 1 0 K", "[2 3] 0 d"), (0.5, "0 1 0 0 K", "[1 1.5] 0 d"),
             (0.5, "1 0 0 0 K", "[5 2 1 2] 0 d"), (0.5, "0 0 1 0 K", "[4 3 1 3] 0 d"),
             (0.5, "0 0 0 1 K", "[2 2 2 4] 0 d"), (0.5, "0 0.7 1 0 K", "[2 2 2 2 2 4] 0 d"),
             (0.5, "0.5 0.5 0.5 0 K", "[2 2 2 2 2 2 2 4] 0 d")]


class AI:
    xmax, ymax, v_tic, h_tic = 5000, 3500, 43, 43

    def __init__(self, font, size, color, xsize, ysize):
        self.font, self.size, self.color = font, size, color
        self.v_char, self.h_char = 10 * size, 6 * size
        self.xsize, self.ysize = xsize, ysize
        self.out = []
        self.stroke = False
        self.count = 0
        self.ang = self.just = 0

    def w(self, s):
        self.out.append(s + "\n")

    def init(self):
        # mended: the box is the drawn picture plus a quarter of the font size (descenders)
        # and half a point (the border's half width) on each side
        m = math.ceil(self.size * 0.25 + 0.5)
        box = "%%%%BoundingBox: %d %d %d %d" % (
            -m, -m, math.ceil(f32(self.xmax * f32(self.xsize)) / 10) + m,
            math.ceil(f32(self.ymax * f32(self.ysize)) / 10) + m)
        for s in ["%!PS-Adobe-2.0 EPSF-1.2", box, "%%Template:", "%%EndComments", "%%EndProlog"]:
            self.w(s)

    def graphics(self):
        for s in ["0 G", "1 j", "1 J", "u"]:
            self.w(s)
        self.count, self.stroke = 0, False
        self.dash = "[] 0 d"

    def close(self):
        if self.stroke:
            self.w("S")
        self.stroke = False

    def text(self):
        self.close(); self.w("U"); self.count = 0

    def reset(self):
        self.w("%%Trailer")

    def linetype(self, lt):
        self.close()
        if -2 <= lt <= 8:
            wd, col, dash = AI_STYLES[lt + 2]
            self.w(("%f w" if lt == 4 else "%.2f w") % wd)
            self.w(col if self.color else dash)
            if not self.color:
                self.dash = dash
        self.count = 0

    def move(self, x, y):
        self.close()
        self.w("%.2f %.2f m" % (x / 10, y / 10))
        self.count += 1; self.stroke = True

    def vector(self, x, y):
        self.w("%.2f %.2f l" % (x / 10, y / 10))
        self.count += 1; self.stroke = True
        if self.count == 400:
            self.w("S"); self.w("%.2f %.2f m" % (x / 10, y / 10)); self.count = 0

    def put_text(self, x, y, s):
        self.close()
        self.w("/_%s %d 0 0 %d z" % (self.font, self.size, {0: 0, 1: 1}.get(self.just, 2)))
        if self.ang:
            self.w("[ 0 1 -1 0 %.2f %.2f] e" % (x / 10 - self.size / 3, y / 10))
        else:
            self.w("[ 1 0 0 1 %.2f %.2f] e" % (x / 10, y / 10 - self.size / 3))
        esc = s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")
        self.w("(" + esc + ") t"); self.w("T")
        self.count = 0

    def text_angle(self, a):
        self.ang = a; return 1

    def justify_text(self, m):
        self.just = m; return 1

    def scale(self, xs, ys):
        return 0

    def point(self, x, y, n):
        # mended: symbols are solid; a monochrome dash is set aside around them
        if self.dash == "[] 0 d":
            do_point(self.move, self.vector, x, y, n, self.h_tic, self.v_tic)
            return
        self.close(); self.w("[] 0 d")
        do_point(self.move, self.vector, x, y, n, self.h_tic, self.v_tic)
        self.close(); self.w(self.dash)

    def arrow(self, sx, sy, ex, ey, head):
        do_arrow(self.move, self.vector, sx, sy, ex, ey, head, self.h_tic, self.v_tic)


def ai_file(font, size, color, xsize, ysize, pictures):
    return run(AI(font, size, color, xsize, ysize), ["test"] * pictures)


# ---- MIF ----

class MIF:
    frameno = -1   # counts across outputs
    xmax, ymax, v_char, h_char, v_tic, h_tic = 15000, 10000, 400, 150, 66, 66

    def __init__(self, colour, polyline, xsize, ysize):
        self.colour, self.polyline = colour, polyline
        self.xsize, self.ysize = xsize, ysize
        self.out = []
        self.inited = self.inframe = False
        self.lt = 0

    def w(self, s):
        self.out.append(s)

    def resets(self):
        self.pos = (0.0, f32(9.999))
        self.pts = []
        self.pen = self.width = self.sep = ""
        self.just = " <TLAlignment Left> "
        self.groups = []   # [id, state] in order of first use
        self.pentype = getattr(self, "pentype", 0)

    def coord(self, x, y):
        return (f32(x / 1000), f32((9999 - y) / 1000))

    def group(self, gid):
        for g in self.groups:
            if g[0] == gid:
                g[1] = 1; return
        if len(self.groups) < 20:
            self.groups.append([gid, 0])

    def flush(self):
        if not self.pts:
            return
        self.w("\t<PolyLine <GroupID %d> %s %s %s\n" % (self.pentype + 1, self.pen, self.width, self.sep))
        allp = [self.pos] + self.pts
        self.w("\t\t<NumPoints %d> " % len(allp))
        for i, p in enumerate(allp):
            if i % 4 == 0:
                self.w("\n\t\t")
            self.w("<Point  %.3f %.3f> " % p)
        self.w("\n\t>\n")
        self.group(self.pentype + 1)
        self.pen = self.width = self.sep = ""
        self.pos = allp[-1]; self.pts = []

    def init(self):
        self.inited = True
        self.resets()
        self.w("<MIFFile 3.00> # Generated by trelvix version 1.0 patchlevel 0; identifies this as a MIF file\n"
               "#\n# Set a default pen pattern, pen width, unit and font for subsequent objects\n"
               "<Pen 0>\n<Fill 15>\n<PenWidth 0.5 pt>\n<Separation 0>\n<Units Ucm>\n"
               "<Font <FFamily `Times'> <FSize 9> <FPlain Yes>>\n#\n")

    def graphics(self):
        self.inframe = True
        MIF.frameno += 1
        self.resets()
        self.w("#\n# Frame number %d with plot of graphics\n<Frame\n\t<Pen 15>\n\t<Fill 15>\n"
               "\t<PenWidth  0.5 pt>\n\t<Separation 0>\n\t<BRect 0.000 %.3f %.3f %.3f>\n"
               "\t<NSOffset  0.000>\n\t<BLOffset  0.000>\n" % (MIF.frameno, 10.1 * MIF.frameno, 15.0, 10.0))

    def text(self):
        if self.polyline:
            self.flush()
        self.w("\t#\n\t# Group the the objects in groups to make the chart easier to manipulate\n"
               "\t# after it's imported into FrameMaker.\n")
        for gid, state in self.groups:
            if state == 1:
                self.w("\t<Group\n\t\t<ID %d>\n\t>\n" % gid)
        self.w(">\n# End of Frame number %d\n#\n" % MIF.frameno)
        self.inframe = False

    def reset(self):
        self.w("#\n# End of MIFFile\n")
        self.inited = False

    def linetype(self, lt):
        if self.polyline:
            self.flush()
        self.lt = lt
        if lt < 0:
            self.pentype = 24 if lt == -1 else 16
            if self.colour:
                self.sep = " <Separation 0> "
            self.width = " <PenWidth 1.0 pt> "
        else:
            self.pentype = lt % 16
            self.width = " <PenWidth 0.5 pt> "
            if self.colour:
                self.sep = " <Separation %d> " % (self.pentype % 6 + 2)
        self.pen = " <Pen %d> " % (self.pentype % 16)

    def move(self, x, y):
        if self.polyline:
            self.flush()
        self.pos = self.coord(x, y)

    def vector(self, x, y):
        self.pts.append(self.coord(x, y))
        if not self.polyline:
            self.flush()

    def put_text(self, x, y, s):
        if self.polyline:
            self.flush()
        self.pos = self.coord(x, y - 80)
        if s == "":
            return
        self.w("\t<TextLine <GroupID %d> %s %s %s\n" % (self.pentype + 1, self.pen, self.width, self.sep))
        esc = (s.replace("\\", "\\\\").replace("`", "\\Q").replace("'", "\\q").replace(">", "\\>"))
        self.w("\t\t<TLOrigin  %.3f %.3f> %s <String `%s'>\n" % (self.pos[0], self.pos[1], self.just, esc))
        self.w("\t>\n")
        self.group(self.pentype + 1)
        self.pen = self.width = self.sep = self.just = ""

    def text_angle(self, a):
        return 0

    def justify_text(self, m):
        if m in (0, 1, 2):
            self.just = [" <TLAlignment Left> ", " <TLAlignment Center> ", " <TLAlignment Right> "][m]
            return 1
        return 0

    def scale(self, xs, ys):
        return 0

    def point(self, x, y, n):
        if not self.colour:
            # line_and_point: line type 0, then the shared symbol
            self.linetype(0)
            do_point(self.move, self.vector, x, y, n, self.h_tic, self.v_tic)
            return
        # mended: in colour the solid pen in the curve's separation, then the curve's pen again
        self.flush()
        self.pen = " <Pen 0> "
        self.width = " <PenWidth 1.0 pt> " if self.lt < 0 else " <PenWidth 0.5 pt> "
        self.sep = " <Separation 0> " if self.lt < 0 else " <Separation %d> " % (self.pentype % 6 + 2)
        do_point(self.move, self.vector, x, y, n, self.h_tic, self.v_tic)
        self.linetype(self.lt)

    def arrow(self, sx, sy, ex, ey, head):
        do_arrow(self.move, self.vector, sx, sy, ex, ey, head, self.h_tic, self.v_tic)


def mif_file(colour, polyline, pictures, xsize=1.0, ysize=1.0):
    return run(MIF(colour, polyline, xsize, ysize), ["test"] * pictures)


if __name__ == "__main__":
    A = lambda case, name: os.path.join(HERE, case + ".files", name)
    Mf = lambda case, name: os.path.join(HERE, "..", "mif", case + ".files", name)
    write(A("test_default", "t.ai"), ai_file("Times-Roman", 14, False, 1.0, 1.0, 1))
    write(A("test_color_font_half", "h.ai"), ai_file("Helvetica", 10, True, 0.5, 0.5, 2))
    MIF.frameno = -1
    write(Mf("test_colour_polyline", "t.mif"), mif_file(True, True, 1))
    MIF.frameno = -1
    write(Mf("test_mono_vectors_frames", "v.mif"), mif_file(False, False, 2))
    write(Mf("test_mono_vectors_frames", "w.mif"), mif_file(False, False, 1))
