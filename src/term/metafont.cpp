// The "mf" driver. The program it writes reads the Computer Modern sources once to keep
// their characters as pictures for the labels, then draws every picture as one character.
// Metafont holds no value of 4096 or more (pixels, in the end) and a string literal ends at
// the end of its line, so sizes, coordinates and texts are kept inside what it can read at
// the resolution of its usual local mode.
#include "term/metafont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/util.h"
#include "term/numtext.h"
#include "term/term.h"

namespace {

constexpr int MF_ROW_XMAX = 1500, MF_ROW_YMAX = 900;
// Metafont's values stay below 4096; at 600 dpi a character of 6 inches (3600 pixels)
// leaves room for pens and for labels that reach a little past its edges.
constexpr double MF_DPI = 600;
constexpr double MF_MAX_INCHES = 6;
constexpr double MF_TEXT_LIMIT = 3900;  // pixels that any label may reach

// Widths in pixels at 600 dpi of the characters that the program keeps from cmr10; 0 marks
// a code without a picture, which put_text measures as an "A".
const unsigned char MF_char_width[128] = {
    50, 68, 64, 55, 54, 59, 59, 64, 59, 64, 59, 0,  0,  0,  0,  0,  22, 24, 0,  0,  0,  0,
    0,  0,  0,  41, 59, 64, 41, 73, 82, 64, 0,  22, 0,  68, 41, 68, 64, 22, 31, 31, 41, 64,
    22, 64, 22, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 41, 22, 22, 22, 64, 38, 38, 64, 59,
    57, 59, 61, 55, 52, 63, 59, 27, 41, 62, 50, 73, 59, 64, 55, 64, 59, 45, 59, 59, 59, 82,
    59, 59, 50, 22, 0,  22, 0,  0,  22, 41, 45, 36, 45, 36, 24, 41, 45, 22, 24, 43, 22, 68,
    45, 41, 45, 45, 32, 32, 31, 45, 43, 59, 43, 43, 36, 0,  0,  0,  0,  0,
};
constexpr int MF_WIDTH_OF_A = 59;

struct mf_line {
    bool solid;
    float thickness;  // in units of th
    int dash[4];      // device lengths: on, off, on, off
};

// Line types -2 to 7.
const mf_line MF_lines[10] = {
    {true, 1.5f, {0, 0, 0, 0}},      {false, 1.0f, {5, 6, 5, 6}},
    {true, 1.5f, {0, 0, 0, 0}},      {false, 1.5f, {15, 10, 15, 10}},
    {false, 1.5f, {10, 15, 10, 15}}, {false, 1.5f, {20, 10, 5, 10}},
    {false, 1.5f, {10, 6, 10, 6}},   {false, 1.5f, {15, 6, 5, 10}},
    {false, 1.5f, {10, 6, 10, 10}},  {false, 1.5f, {5, 6, 5, 10}},
};

unsigned MF_char_code = 0;
double MF_xsize = 5.0, MF_ysize = 3.0;
int MF_ang = 0;
int MF_justify = 0;
int MF_line_type = 0;
bool MF_picked_up_pen = false;
bool MF_is_solid = true;
int MF_dash_index = 0;
double MF_dist_left = 0;
unsigned MF_last_x = 0, MF_last_y = 0;
// The picture's extent in device units as written in the current character.
unsigned mf_xmax = 1500, mf_ymax = 900;

const char *const MF_preamble[] = {
    "if unknown cmbase: input cmbase fi",
    "",
    "tracingstats:=1;",
    "picture r[];",
    "",
    "def openit = openwindow currentwindow",
    "  from (0,0) to (400,800) at (-50,500) enddef;",
    "",
    "mode_setup;",
    "",
    "%Include next eight lines if you have problems with the mode on your system..",
    "%proofing:=0;",
    "%fontmaking:=1;",
    "%tracingtitles:=0;",
    "%pixels_per_inch:=300;",
    "%blacker:=0;",
    "%fillin:=.2;",
    "%o_correction:=.6;",
    "%fix_units;",
    "",
    "def put_text(expr ts,xstart,ystart,rot,justification) =",
    "  begingroup",
    "    text_width:=0;text_height:=0;",
    "    for ind:=0 step 1 until length(ts)-1:",
    "      dec_num:=ASCII substring (ind,ind+1) of ts;",
    "      if unknown r[dec_num]: dec_num:=32; fi",
    "      if dec_num=32: ",
    "        text_width:=text_width+wd[65];",
    "        text_height:=max(text_height,ht[65]+dp[65]);",
    "      elseif dec_num>=0: ",
    "        text_width:=text_width+wd[dec_num];",
    "        text_height:=max(text_height,ht[dec_num]+dp[dec_num]);",
    "      fi",
    "    endfor",
    "    if rot=90:",
    "      if justification=1: ynext:=ystart;",
    "      elseif justification=2: ynext:=round(ystart-text_width/2);",
    "      else: ynext:=round(ystart-text_width);",
    "      fi",
    "      xnext:=xstart+text_height/2;",
    "    else:",
    "      if justification=1: xnext:=xstart;",
    "      elseif justification=2: xnext:=round(xstart-text_width/2);",
    "      else: xnext:=round(xstart-text_width);",
    "      fi",
    "      ynext:=ystart-text_height/2;",
    "    fi",
    "    for ind:=0 step 1 until length(ts)-1:",
    "      dec_num:=ASCII substring (ind,ind+1) of ts;",
    "      if unknown r[dec_num]: dec_num:=32; fi",
    "      if dec_num=32: ",
    "        xnext:=xnext+wd[65]*cosd rot;",
    "        ynext:=ynext+wd[65]*sind rot;",
    "      elseif dec_num>=0: ",
    "        currentpicture:=currentpicture+r[dec_num] shifted(xnext,ynext)",
    "          rotatedaround ((xnext,ynext),rot); ",
    "        xnext:=xnext+wd[dec_num]*cosd rot;",
    "        ynext:=ynext+wd[dec_num]*sind rot;",
    "      fi",
    "    endfor",
    "  endgroup ",
    "enddef;",
    "",
    "def endchar =",
    "  r[charcode]:=currentpicture;",
    "  wd[charcode]:=w;ht[charcode]:=h;dp[charcode]:=d;",
    "  message \"Picture of charcode no.\" & decimal charcode;",
    "  endgroup;",
    "enddef;",
    "let endchar_ = endchar;",
    "let generate = relax;",
    "let roman = relax;",
    "input cmr10.mf",
    "if ligs>1: font_coding_scheme:=\"TeX text\";",
    "  spanish_shriek=oct\"074\"; spanish_query=oct\"076\";",
    "else: font_coding_scheme:=",
    "  if ligs=0: \"TeX typewriter text\"",
    "  else: \"TeX text without f-ligatures\" fi;",
    "  spanish_shriek=oct\"016\"; spanish_query=oct\"017\"; fi",
    "font_setup;",
    "input romanu.mf %Roman uppercase.",
    "input romanl.mf %Roman lowerrcase.",
    "input greeku.mf %Greek uppercase.",
    "input romand.mf %Numerals.",
    "input romanp.mf %Ampersand, question marks, currency sign.",
    "input romspl.mf %Lowercase specials (dotless \\i, ligature \\ae, etc.)",
    "input romspu.mf %Uppercase specials (\\AE, \\OE, \\O)",
    "input punct.mf %Punctuation symbols.",
    "",
    "minus=ASCII\"-\"; cmchar \"Minus sign\";",
    "beginarithchar(minus); ",
    "  pickup rule.nib;",
    "  lft x1=hround 1.5u-eps;",
    "  x2=w-x1; y1=y2=math_axis;",
    "  draw z1--z2;\t % bar",
    "  labels(1,2); ",
    "endchar;",
    "",
    "cmchar \"Period\";",
    "  numeric dot_diam#; dot_diam#:=if monospace: 5/4 fi\\ dot_size#;",
    "  define_whole_blacker_pixels(dot_diam);",
    "  beginchar(\".\",5u#,dot_diam#,0);",
    "  adjust_fit(0,0); pickup fine.nib;",
    "  pos1(dot_diam,0); pos2(dot_diam,90);",
    "  lft x1l=hround(.5w-.5dot_diam); bot y2l=0; z1=z2; dot(1,2);\t% dot",
    "  penlabels(1,2);",
    "endchar;",
    "",
    "def endchar =",
    "  % Next line should probably be removed if CM base is used",
    "  l:=0; r:=w;",
    "  %Include the next two lines if you want to",
    "  %rotate the picture 90 deg.(Portrait to Landscape)",
    "  %currentpicture:=currentpicture rotated 90 shifted (h,0);",
    "  %tmp:=charht; charht:=charwd; charwd:=tmp;",
    "  scantokens extra_endchar;",
    "  if proofing>0: makebox(proofrule); fi",
    "  chardx:=w;",
    "  shipit;",
    "  if displaying>0: makebox(screenrule); showit; fi",
    "  endgroup ",
    "enddef;",
    "let endchar_ = endchar;",
    "let generate = input;",
    "let roman = roman;",
    "",
    "",
    "font_identifier:=\"TRELVIX\";",
    "font_size 72pt#;",
    "th#=0.4pt#; define_whole_pixels(th);",
    "",
    "path arrowhead;",
    "arrowhead = (-7pt,-2pt){dir30}..(-6pt,0pt)..{dir150}(-7pt,2pt) &",
    "  (-7pt,2pt)--(0pt,0pt)--(-7pt,-2pt) & cycle;",
};

// Points off the picture (labels, arrows placed outside it) are drawn at its edge.
unsigned clamp_x(unsigned v) { return v > mf_xmax ? mf_xmax : v; }
unsigned clamp_y(unsigned v) { return v > mf_ymax ? mf_ymax : v; }

// A size factor limited to a character of MF_MAX_INCHES; NaN gives 0.
double clamp_factor(double f, double inches_at_one) {
    const double most = MF_MAX_INCHES / inches_at_one;
    if (!(f > 0)) return 0;
    return f > most ? most : f;
}

// The longest start of s whose letters put_text can add up and place at pixel p along the
// text's direction without leaving Metafont's range.
size_t mf_text_fit(const std::string &s, double p, int code) {
    double room = MF_TEXT_LIMIT;
    if (code == 1)
        room = MF_TEXT_LIMIT - p;
    else if (code == 2)
        room = std::min(MF_TEXT_LIMIT, 2 * (MF_TEXT_LIMIT - p));
    double width = 0;
    for (size_t i = 0; i < s.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int w = c < 128 && MF_char_width[c] ? MF_char_width[c] : MF_WIDTH_OF_A;
        width += w;
        if (width > room) return i;
    }
    return s.size();
}

// Metafont has no exponent notation; sizes that %g would write with one are written fixed.
std::string mf_decimal(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    std::string s = buf;
    if (s.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.5f", v);
        s = buf;
    }
    return s;
}

void mf_draw(unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    out_line()
        .text("draw (")
        .num(x0)
        .text("a,")
        .num(y0)
        .text("b)--(")
        .num(x1)
        .text("a,")
        .num(y1)
        .text("b);\n")
        .write(outfile);
}

void mf_drawdot(unsigned x, unsigned y) {
    out_line().text("drawdot (").num(x).text("a,").num(y).text("b);\n").write(outfile);
}

void mf_restart_dash() {
    MF_dash_index = 0;
    MF_dist_left = MF_lines[MF_line_type].dash[0];
}

}  // namespace

void MF_init() {
    MF_char_code = 0;
    MF_ang = 0;
    for (const char *line : MF_preamble) {
        std::fputs(line, outfile);
        std::fputc('\n', outfile);
    }
}

void MF_reset() { std::fputs("end.\n", outfile); }

void MF_text() { std::fputs("endchar;\n", outfile); }

int MF_scale(double x, double y) {
    x = clamp_factor(x, 5.0);
    y = clamp_factor(y, 3.0);
    current_term().xmax = static_cast<unsigned>(MF_ROW_XMAX * x);
    current_term().ymax = static_cast<unsigned>(MF_ROW_YMAX * y);
    MF_xsize = 5.0 * x;
    MF_ysize = 3.0 * y;
    return 1;
}

void MF_graphics() {
    std::fprintf(outfile, "\n\nbeginchar(%u,%sin#,%sin#,0);\n", MF_char_code,
                 mf_decimal(MF_xsize).c_str(), mf_decimal(MF_ysize).c_str());
    // Metafont ships character codes modulo 256 anyway.
    MF_char_code = (MF_char_code + 1) % 256;
    // A picture begun without scale (clear) on an empty size must not divide by zero.
    const unsigned most_x = unsigned(MF_ROW_XMAX * MF_MAX_INCHES / 5.0);
    const unsigned most_y = unsigned(MF_ROW_YMAX * MF_MAX_INCHES / 3.0);
    mf_xmax = std::clamp(current_term().xmax, 1u, most_x);
    mf_ymax = std::clamp(current_term().ymax, 1u, most_y);
    std::fprintf(outfile, "a:=w/%u;b:=h/%u;\n", mf_xmax, mf_ymax);
    MF_picked_up_pen = false;
}

void MF_linetype(int lt) {
    if (lt > 7) lt %= 8;
    if (lt < -2) lt = -2;
    const int r = lt + 2;
    if (!MF_picked_up_pen || MF_lines[r].thickness != MF_lines[MF_line_type].thickness) {
        std::fprintf(outfile, "pickup pencircle scaled %gth;\n", double(MF_lines[r].thickness));
        MF_picked_up_pen = true;
    }
    MF_line_type = r;
    MF_is_solid = MF_lines[r].solid;
    mf_restart_dash();
}

void MF_move(unsigned int x, unsigned int y) {
    MF_last_x = clamp_x(x);
    MF_last_y = clamp_y(y);
    mf_restart_dash();
}

// The dash pattern runs on across connected vectors: each boundary is found on the exact
// line and rounded only where it is written.
void MF_vector(unsigned int x, unsigned int y) {
    x = clamp_x(x);
    y = clamp_y(y);
    if (MF_is_solid) {
        if (x == MF_last_x && y == MF_last_y)
            mf_drawdot(x, y);
        else
            mf_draw(MF_last_x, MF_last_y, x, y);
    } else if (x == MF_last_x && y == MF_last_y) {
        if (MF_dash_index % 2 == 0) mf_drawdot(x, y);
    } else {
        const mf_line &ln = MF_lines[MF_line_type];
        double qx = MF_last_x, qy = MF_last_y;
        const double dx = double(x) - qx, dy = double(y) - qy;
        double d = std::sqrt(dx * dx + dy * dy);
        const double ux = dx / d, uy = dy / d;
        while (MF_dist_left < d) {
            const double bx = qx + MF_dist_left * ux, by = qy + MF_dist_left * uy;
            // The boundary lies on the segment, so it rounds into the coordinate range.
            const unsigned rx = static_cast<unsigned>(std::floor(bx + 0.5));
            const unsigned ry = static_cast<unsigned>(std::floor(by + 0.5));
            if (MF_dash_index % 2 == 0) mf_draw(MF_last_x, MF_last_y, rx, ry);
            MF_last_x = rx;
            MF_last_y = ry;
            qx = bx;
            qy = by;
            d -= MF_dist_left;
            MF_dash_index = (MF_dash_index + 1) % 4;
            MF_dist_left = ln.dash[MF_dash_index];
        }
        MF_dist_left -= d;
        if (MF_dash_index % 2 == 0) {
            if (x == MF_last_x && y == MF_last_y)
                mf_drawdot(x, y);
            else
                mf_draw(MF_last_x, MF_last_y, x, y);
        }
    }
    MF_last_x = x;
    MF_last_y = y;
}

void MF_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    MF_move(sx, sy);
    MF_vector(ex, ey);
    if (!head) return;
    ex = clamp_x(ex);
    ey = clamp_y(ey);
    long dx = long(ex) - long(clamp_x(sx));
    long dy = long(ey) - long(clamp_y(sy));
    // Metafont refuses angle(0,0); a zero-length arrow points down, as the shared arrow does.
    if (dx == 0 && dy == 0) dy = -1;
    std::fprintf(outfile, "fill arrowhead rotated angle(%ld,%ld) shifted (%ua,%ub);\n", dx, dy, ex,
                 ey);
}

// A Metafont string cannot hold a double quote, and it ends at a line end (CR counts as one);
// quotes become single quotes and line ends spaces, which is also how put_text draws a
// character the font lacks. Every other byte is read as it is. A text too wide for
// Metafont's numbers at 600 dpi loses its end.
void MF_put_text(unsigned int x, unsigned int y, const char *str) {
    std::string s = str ? str : "";
    for (char &c : s) {
        if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    const int code = MF_justify <= 0 ? 1 : (MF_justify == 1 ? 2 : 3);
    x = clamp_x(x);
    y = clamp_y(y);
    const double p =
        MF_ang == 90 ? y * (MF_ysize * MF_DPI) / mf_ymax : x * (MF_xsize * MF_DPI) / mf_xmax;
    s.resize(mf_text_fit(s, p, code));
    std::fputs("put_text(\"", outfile);
    std::fwrite(s.data(), 1, s.size(), outfile);
    std::fprintf(outfile, "\",%ua,%ub,%d,%d);\n", x, y, MF_ang, code);
}

int MF_text_angle(int angle) {
    MF_ang = angle > 0 ? 90 : 0;
    return 1;
}

int MF_justify_text(int mode) {
    MF_justify = mode;
    return 1;
}
