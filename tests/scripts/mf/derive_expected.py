#!/usr/bin/env python3
"""Derives the expected files of these cases from the written rules of the "mf" terminal,
the test pattern and the shared point routine: an independent model, not a capture of the
program's output. Run from this directory: python3 derive_expected.py"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from term_model import do_point, f32, run, write  # noqa: E402

# The program's preamble line by line; "\t" stands for a tab.
PREAMBLE = r"""if unknown cmbase: input cmbase fi

tracingstats:=1;
picture r[];

def openit = openwindow currentwindow
  from (0,0) to (400,800) at (-50,500) enddef;

mode_setup;

%Include next eight lines if you have problems with the mode on your system..
%proofing:=0;
%fontmaking:=1;
%tracingtitles:=0;
%pixels_per_inch:=300;
%blacker:=0;
%fillin:=.2;
%o_correction:=.6;
%fix_units;

def put_text(expr ts,xstart,ystart,rot,justification) =
  begingroup
    text_width:=0;text_height:=0;
    for ind:=0 step 1 until length(ts)-1:
      dec_num:=ASCII substring (ind,ind+1) of ts;
      if unknown r[dec_num]: dec_num:=32; fi
      if dec_num=32: 
        text_width:=text_width+wd[65];
        text_height:=max(text_height,ht[65]+dp[65]);
      elseif dec_num>=0: 
        text_width:=text_width+wd[dec_num];
        text_height:=max(text_height,ht[dec_num]+dp[dec_num]);
      fi
    endfor
    if rot=90:
      if justification=1: ynext:=ystart;
      elseif justification=2: ynext:=round(ystart-text_width/2);
      else: ynext:=round(ystart-text_width);
      fi
      xnext:=xstart+text_height/2;
    else:
      if justification=1: xnext:=xstart;
      elseif justification=2: xnext:=round(xstart-text_width/2);
      else: xnext:=round(xstart-text_width);
      fi
      ynext:=ystart-text_height/2;
    fi
    for ind:=0 step 1 until length(ts)-1:
      dec_num:=ASCII substring (ind,ind+1) of ts;
      if unknown r[dec_num]: dec_num:=32; fi
      if dec_num=32: 
        xnext:=xnext+wd[65]*cosd rot;
        ynext:=ynext+wd[65]*sind rot;
      elseif dec_num>=0: 
        currentpicture:=currentpicture+r[dec_num] shifted(xnext,ynext)
          rotatedaround ((xnext,ynext),rot); 
        xnext:=xnext+wd[dec_num]*cosd rot;
        ynext:=ynext+wd[dec_num]*sind rot;
      fi
    endfor
  endgroup 
enddef;

def endchar =
  r[charcode]:=currentpicture;
  wd[charcode]:=w;ht[charcode]:=h;dp[charcode]:=d;
  message "Picture of charcode no." & decimal charcode;
  endgroup;
enddef;
let endchar_ = endchar;
let generate = relax;
let roman = relax;
input cmr10.mf
if ligs>1: font_coding_scheme:="TeX text";
  spanish_shriek=oct"074"; spanish_query=oct"076";
else: font_coding_scheme:=
  if ligs=0: "TeX typewriter text"
  else: "TeX text without f-ligatures" fi;
  spanish_shriek=oct"016"; spanish_query=oct"017"; fi
font_setup;
input romanu.mf %Roman uppercase.
input romanl.mf %Roman lowerrcase.
input greeku.mf %Greek uppercase.
input romand.mf %Numerals.
input romanp.mf %Ampersand, question marks, currency sign.
input romspl.mf %Lowercase specials (dotless \i, ligature \ae, etc.)
input romspu.mf %Uppercase specials (\AE, \OE, \O)
input punct.mf %Punctuation symbols.

minus=ASCII"-"; cmchar "Minus sign";
beginarithchar(minus); 
  pickup rule.nib;
  lft x1=hround 1.5u-eps;
  x2=w-x1; y1=y2=math_axis;
  draw z1--z2;\t % bar
  labels(1,2); 
endchar;

cmchar "Period";
  numeric dot_diam#; dot_diam#:=if monospace: 5/4 fi\ dot_size#;
  define_whole_blacker_pixels(dot_diam);
  beginchar(".",5u#,dot_diam#,0);
  adjust_fit(0,0); pickup fine.nib;
  pos1(dot_diam,0); pos2(dot_diam,90);
  lft x1l=hround(.5w-.5dot_diam); bot y2l=0; z1=z2; dot(1,2);\t% dot
  penlabels(1,2);
endchar;

def endchar =
  % Next line should probably be removed if CM base is used
  l:=0; r:=w;
  %Include the next two lines if you want to
  %rotate the picture 90 deg.(Portrait to Landscape)
  %currentpicture:=currentpicture rotated 90 shifted (h,0);
  %tmp:=charht; charht:=charwd; charwd:=tmp;
  scantokens extra_endchar;
  if proofing>0: makebox(proofrule); fi
  chardx:=w;
  shipit;
  if displaying>0: makebox(screenrule); showit; fi
  endgroup 
enddef;
let endchar_ = endchar;
let generate = input;
let roman = roman;


font_identifier:="TRELVIX";
font_size 72pt#;
th#=0.4pt#; define_whole_pixels(th);

path arrowhead;
arrowhead = (-7pt,-2pt){dir30}..(-6pt,0pt)..{dir150}(-7pt,2pt) &
  (-7pt,2pt)--(0pt,0pt)--(-7pt,-2pt) & cycle;"""
PREAMBLE_LINES = PREAMBLE.split("\n")
assert len(PREAMBLE_LINES) == 134

# Solid flag, pen thickness, dash lengths for line types -2 to 7.
LINES = [(True, 1.5, None), (False, 1.0, (5, 6, 5, 6)), (True, 1.5, None),
         (False, 1.5, (15, 10, 15, 10)), (False, 1.5, (10, 15, 10, 15)),
         (False, 1.5, (20, 10, 5, 10)), (False, 1.5, (10, 6, 10, 6)),
         (False, 1.5, (15, 6, 5, 10)), (False, 1.5, (10, 6, 10, 10)),
         (False, 1.5, (5, 6, 5, 10))]


def g(v):  # C's %g for the plain sizes used here
    s = "%.6g" % v
    return s


class MF:
    def __init__(self):
        self.xmax, self.ymax, self.v_char, self.h_char, self.v_tic, self.h_tic = 1500, 900, 45, 22, 20, 20
        self.xsize, self.ysize = 1.0, 1.0
        self.out = []
        self.code = 0
        self.xs, self.ys = 5.0, 3.0
        self.lt, self.picked, self.k, self.left, self.px, self.py = 2, False, 0, 0.0, 0, 0
        self.ang, self.just = 0, 0

    def w(self, s):
        self.out.append(s)

    def init(self):
        self.code, self.ang = 0, 0
        for line in PREAMBLE_LINES:
            self.w(line.replace("\\t", "\t") + "\n")

    def reset(self):
        self.w("end.\n")

    def text(self):
        self.w("endchar;\n")

    def scale(self, xs, ys):
        self.xmax, self.ymax = int(1500 * xs), int(900 * ys)
        self.xs, self.ys = 5 * xs, 3 * ys
        return 1

    def graphics(self):
        self.w("\n\nbeginchar(%d,%sin#,%sin#,0);\n" % (self.code, g(self.xs), g(self.ys)))
        self.code += 1
        self.w("a:=w/%d;b:=h/%d;\n" % (self.xmax, self.ymax))
        self.picked = False

    def linetype(self, t):
        if t > 7:
            t %= 8
        r = t + 2
        if not self.picked or LINES[r][1] != LINES[self.lt][1]:
            self.w("pickup pencircle scaled %sth;\n" % g(LINES[r][1]))
            self.picked = True
        self.lt = r
        self.k = 0
        self.left = LINES[r][2][0] if LINES[r][2] else 0

    def move(self, x, y):
        self.px, self.py = x, y
        self.k = 0
        self.left = LINES[self.lt][2][0] if LINES[self.lt][2] else 0

    def draw(self, x0, y0, x1, y1):
        self.w("draw (%da,%db)--(%da,%db);\n" % (x0, y0, x1, y1))

    def dot(self, x, y):
        self.w("drawdot (%da,%db);\n" % (x, y))

    def vector(self, x, y):
        solid, _, dash = LINES[self.lt]
        if solid:
            if (x, y) == (self.px, self.py):
                self.dot(x, y)
            else:
                self.draw(self.px, self.py, x, y)
        elif (x, y) == (self.px, self.py):
            if self.k % 2 == 0:
                self.dot(x, y)
        else:
            qx, qy = float(self.px), float(self.py)
            d = math.hypot(x - qx, y - qy)
            ux, uy = (x - qx) / d, (y - qy) / d
            while self.left < d:
                bx, by = qx + self.left * ux, qy + self.left * uy
                rx, ry = math.floor(bx + 0.5), math.floor(by + 0.5)
                if self.k % 2 == 0:
                    self.draw(self.px, self.py, rx, ry)
                self.px, self.py = rx, ry
                qx, qy = bx, by
                d -= self.left
                self.k = (self.k + 1) % 4
                self.left = dash[self.k]
            self.left -= d
            if self.k % 2 == 0:
                if (x, y) == (self.px, self.py):
                    self.dot(x, y)
                else:
                    self.draw(self.px, self.py, x, y)
        self.px, self.py = x, y

    def put_text(self, x, y, s):
        s = s.replace('"', "'")
        self.w('put_text("%s",%da,%db,%d,%d);\n' % (s, x, y, self.ang, self.just + 1))

    def text_angle(self, a):
        self.ang = 90 if a > 0 else 0
        return 1

    def justify_text(self, m):
        self.just = m
        return 1

    def point(self, x, y, n):
        # line_and_point: line type 0, then the shared symbols through move and vector.
        self.linetype(0)
        do_point(self.move, self.vector, x, y, n, self.h_tic, self.v_tic)

    def arrow(self, sx, sy, ex, ey, head):
        self.move(sx, sy)
        self.vector(ex, ey)
        if head:
            self.w("fill arrowhead rotated angle(%d,%d) shifted (%da,%db);\n"
                   % (ex - sx, ey - sy, ex, ey))


def case(name, fname, t, pictures):
    write(os.path.join(name + ".files", fname), run(t, pictures))


case("test_two_characters", "x.mf", MF(), ["test", "test"])
small = MF()
small.xsize, small.ysize = f32(0.5), f32(0.7)
case("test_size", "x.mf", small, ["test"])
# Each output is its own program: the second file starts again at character 0.
case("clear_two_outputs", "a.mf", MF(), ["clear", "clear"])
case("clear_two_outputs", "b.mf", MF(), ["clear"])
