#!/usr/bin/env python3
"""Derives the expected files of the aifm and mif script cases from the written rules: the
test pattern, the shared point and arrow routines, and each driver's output rules, modelled
here independently of the program. Run from this directory: python3 derive_expected.py
(it writes into ./*.files/ and ../mif/*.files/)."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- The test pattern and shared routines, on a driver object d ----

def do_point(d, x, y, n, ht, vt):
    if n < 0:
        d.move(x, y); d.vector(x, y); return
    h, v = ht // 2, vt // 2
    M, V = d.move, d.vector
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


def do_arrow(d, sx, sy, ex, ey, head, ht, vt):
    d.move(sx, sy); d.vector(ex, ey)
    if not head:
        return
    ln = (ht + vt) // 2
    if ex == sx:
        dd = int(ln / 1.41421 + 0.5)
        if sy < ey:
            dd = -dd
        d.move(ex - dd, ey + dd); d.vector(ex, ey); d.vector(ex + dd, ey + dd)
    else:
        dx, dy = sx - ex, sy - ey
        c = ln / math.sqrt(2 * (dx * dx + dy * dy))
        x1, y1 = int(ex + c * (dx + dy)), int(ey + c * (dy - dx))
        x2, y2 = int(ex + c * (dx - dy)), int(ey + c * (dy + dx))
        d.move(x1, y1); d.vector(ex, ey); d.vector(x2, y2)


def test_pattern(d, X, Y, vc, hc, vt, ht, line_and_point):
    cx, cy, ax, ay = X // 2, Y // 2, X // 4, Y // 4
    d.graphics()
    d.linetype(-2)
    d.move(0, 0); d.vector(X - 1, 0); d.vector(X - 1, Y - 1); d.vector(0, Y - 1); d.vector(0, 0)
    d.justify_text(0)
    d.put_text(5 * hc, Y - 3 * vc, "Terminal Test")
    d.linetype(-1)
    d.move(cx, 0); d.vector(cx, Y - 1); d.move(0, cy); d.vector(X - 1, cy)
    d.linetype(-2)
    d.move(cx - 10 * hc, cy + vc // 2); d.vector(cx + 10 * hc, cy + vc // 2)
    d.vector(cx + 10 * hc, cy - vc // 2); d.vector(cx - 10 * hc, cy - vc // 2)
    d.vector(cx - 10 * hc, cy + vc // 2)
    d.put_text(cx - 10 * hc, cy, "12345678901234567890")
    d.justify_text(0)
    d.put_text(cx, cy + 6 * vc, "left justified")
    if d.justify_text(1):
        d.put_text(cx, cy + 5 * vc, "centre+d text")
    else:
        d.put_text(cx - (13 * hc) // 2, cy + 5 * vc, "centre+d text")
    if d.justify_text(2):
        d.put_text(cx, cy + 4 * vc, "right justified")
    else:
        d.put_text(cx - 15 * hc, cy + 4 * vc, "right justified")
    if d.text_angle(1):
        if d.justify_text(1):
            d.put_text(vc, cy, "rotated ce+ntred text")
        else:
            d.put_text(vc, cy - (21 * hc) // 2, "rotated ce+ntred text")
    else:
        d.justify_text(0)
        d.put_text(2 * hc, cy - 2 * vc, "Can't rotate text")
    d.justify_text(0)
    d.text_angle(0)
    d.move(cx + 2 * ht, 0); d.vector(cx + 2 * ht, vt)
    d.move(cx, 2 * vt); d.vector(cx + ht, 2 * vt)
    d.put_text(cx + 2 * ht, 2 * vt + vc // 2, "test tics")
    x, y, i = X - 4 * hc - 4 * ht, Y - vc, -2
    while y > vc:
        d.linetype(i)
        label = str(i + 1)
        if d.justify_text(2):
            d.put_text(x, y, label)
        else:
            d.put_text(x - len(label) * hc, y, label)
        d.move(x + hc, y); d.vector(x + 4 * hc, y)
        if i >= -1:
            if line_and_point:
                d.linetype(0)
            do_point(d, x + 4 * hc + 2 * ht, y, i, ht, vt)
        y -= vc
        i += 1
    d.linetype(0)
    L, Mv = 5 * ht, 5 * vt
    ends = [(ax + L, ay), (ax + int(L / 2), ay + Mv), (ax, ay + Mv), (ax - int(L / 2), ay + Mv),
            (ax - L, ay), (ax - L, ay - Mv), (ax, ay - Mv), (ax + L, ay - Mv)]
    for k, (ex, ey) in enumerate(ends):
        do_arrow(d, ax, ay, ex, ey, 0 if k == 3 else 1, ht, vt)
    d.text()


# ---- Adobe Illustrator ----

AI_STYLES = [(1, "0 0 0 1 K", "[] 0 d"), (0.25, "0 0 0 1 K", "[1 2] 0 d"),
             (0.5, "1 0 1 0 K", "[] 0 d"), (0.5, "1 1 0 0 K", "[4 2] 0 d"),
             (0.5, "0 1 1 0 K", "[2 3] 0 d"), (0.5, "0 1 0 0 K", "[1 1.5] 0 d"),
             (0.5, "1 0 0 0 K", "[5 2 1 2] 0 d"), (0.5, "0 0 1 0 K", "[4 3 1 3] 0 d"),
             (0.5, "0 0 0 1 K", "[2 2 2 4] 0 d"), (0.5, "0 0.7 1 0 K", "[2 2 2 2 2 4] 0 d"),
             (0.5, "0.5 0.5 0.5 0 K", "[2 2 2 2 2 2 2 4] 0 d")]


class AI:
    def __init__(self, font, size, color):
        self.font, self.size, self.color = font, size, color
        self.out = []
        self.stroke = False
        self.count = 0
        self.ang = self.just = 0

    def w(self, s):
        self.out.append(s + "\n")

    def init(self):
        for s in ["%!PS-Adobe-2.0 EPSF-1.2", "%%BoundingBox: 50 50 550 400", "%%Template:",
                  "%%EndComments", "%%EndProlog"]:
            self.w(s)

    def graphics(self):
        for s in ["0 G", "1 j", "1 J", "u"]:
            self.w(s)
        self.count, self.stroke = 0, False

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


def ai_file(font, size, color, xsize, ysize, pictures):
    d = AI(font, size, color)
    X, Y = int(5000 * xsize), int(3500 * ysize)
    d.init()
    for _ in range(pictures):
        test_pattern(d, X, Y, 10 * size, 6 * size, 43, 43, False)
    d.reset()
    return "".join(d.out)


# ---- MIF ----

def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


class MIF:
    frameno = -1   # counts across outputs

    def __init__(self, colour, polyline):
        self.colour, self.polyline = colour, polyline
        self.out = []
        self.inited = self.inframe = False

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


def mif_file(colour, polyline, pictures, xsize=1.0, ysize=1.0):
    d = MIF(colour, polyline)
    d.init()
    for _ in range(pictures):
        test_pattern(d, int(15000 * xsize), int(10000 * ysize), 400, 150, 66, 66, True)
    d.reset()
    return "".join(d.out)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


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
