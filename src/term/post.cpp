// The "postscript" and "pslatex" drivers. Both share the option variables and the prolog: a
// dictionary of short procedures defined once, so that every page stays small (relative moves
// where they are shorter, line types written only when they change).
#include "term/post.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/utf8.h"
#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "term/numtext.h"
#include "term/term.h"

namespace {

constexpr int PS_FONT_LIMIT = NAME_LIMIT;
// Larger sizes make a character taller than the page; 10 x size must also fit the row.
constexpr int PS_FONTSIZE_MAX = 1000;
constexpr int PS_PATH_LIMIT = 400;  // path elements between strokes
constexpr unsigned PS_VCHAR = 140, PS_HCHAR = 84;

std::string ps_font = "Helvetica";
int ps_fontsize = 14;
bool ps_portrait = false;
bool ps_eps = false;
bool ps_color = false;
bool ps_solid = false;
int ps_page = 0;
int ps_path_count = 0;
int ps_ang = 0;
int ps_justify = 0;
long long PS_pen_x = 0, PS_pen_y = 0;
bool PS_relative_ok = false;
int PS_linetype_last = -1;
// The declared bounding box corner.
long long ps_box_x = 0, ps_box_y = 0;

bool PSLATEX_rotate = true;
bool PSLATEX_color = false;
int PSLATEX_angle = 0;
int PSLATEX_justify = 0;

struct pslatex_label {
    unsigned x, y;
    int angle, justify;
    std::string text;
};
// Kept in call order; written from the back, which is the front of the list.
std::vector<pslatex_label> PSLATEX_labels;

const char *const PS_prolog[] = {
    "/M {moveto} bind def",
    "/L {lineto} bind def",
    "/R {rmoveto} bind def",
    "/V {rlineto} bind def",
    "/vpt2 vpt 2 mul def",
    "/hpt2 hpt 2 mul def",
    "/Lshow { currentpoint stroke M",
    "  0 vshift R show } def",
    "/Rshow { currentpoint stroke M",
    "  dup stringwidth pop neg vshift R show } def",
    "/Cshow { currentpoint stroke M",
    "  dup stringwidth pop -2 div vshift R show } def",
    "/DL { Color {setrgbcolor Solid {pop []} if 0 setdash }",
    " {pop pop pop Solid {pop []} if 0 setdash} ifelse } def",
    "/BL { stroke tvxlinewidth 2 mul setlinewidth } def",
    "/AL { stroke tvxlinewidth 2 div setlinewidth } def",
    "/PL { stroke tvxlinewidth setlinewidth } def",
    "/LTb { BL [] 0 0 0 DL } def",
    "/LTa { AL [1 dl 2 dl] 0 setdash 0 0 0 setrgbcolor } def",
    "/LT0 { PL [] 0 1 0 DL } def",
    "/LT1 { PL [4 dl 2 dl] 0 0 1 DL } def",
    "/LT2 { PL [2 dl 3 dl] 1 0 0 DL } def",
    "/LT3 { PL [1 dl 1.5 dl] 1 0 1 DL } def",
    "/LT4 { PL [5 dl 2 dl 1 dl 2 dl] 0 1 1 DL } def",
    "/LT5 { PL [4 dl 3 dl 1 dl 3 dl] 1 1 0 DL } def",
    "/LT6 { PL [2 dl 2 dl 2 dl 4 dl] 0 0 0 DL } def",
    "/LT7 { PL [2 dl 2 dl 2 dl 2 dl 2 dl 4 dl] 1 0.3 0 DL } def",
    "/LT8 { PL [2 dl 2 dl 2 dl 2 dl 2 dl 2 dl 2 dl 4 dl] 0.5 0.5 0.5 DL } def",
    "/P { stroke [] 0 setdash",
    "  currentlinewidth 2 div sub M",
    "  0 currentlinewidth V stroke } def",
    "/D { stroke [] 0 setdash 2 copy vpt add M",
    "  hpt neg vpt neg V hpt vpt neg V",
    "  hpt vpt V hpt neg vpt V closepath stroke",
    "  P } def",
    "/A { stroke [] 0 setdash vpt sub M 0 vpt2 V",
    "  currentpoint stroke M",
    "  hpt neg vpt neg R hpt2 0 V stroke",
    "  } def",
    "/B { stroke [] 0 setdash 2 copy exch hpt sub exch vpt add M",
    "  0 vpt2 neg V hpt2 0 V 0 vpt2 V",
    "  hpt2 neg 0 V closepath stroke",
    "  P } def",
    "/C { stroke [] 0 setdash exch hpt sub exch vpt add M",
    "  hpt2 vpt2 neg V currentpoint stroke M",
    "  hpt2 neg 0 R hpt2 vpt2 V stroke } def",
    "/T { stroke [] 0 setdash 2 copy vpt 1.12 mul add M",
    "  hpt neg vpt -1.62 mul V",
    "  hpt 2 mul 0 V",
    "  hpt neg vpt 1.62 mul V closepath stroke",
    "  P  } def",
    "/S { 2 copy A C} def",
    "/ISOfont { findfont dup length dict begin",
    "  { 1 index /FID ne { def } { pop pop } ifelse } forall",
    "  /Encoding ISOLatin1Encoding 256 array copy",
    "  dup 39 /quotesingle put dup 45 /hyphen put dup 96 /grave put def",
    "  currentdict end /TVX-ISO exch definefont } def",
};

// Truncates toward zero into [lo, hi]; NaN gives lo. Sizes come from user factors.
long long clamp_trunc(double d, long long lo, long long hi) {
    if (!(d > static_cast<double>(lo))) return lo;
    if (d >= static_cast<double>(hi)) return hi;
    return static_cast<long long>(d);
}

void PS_write_options() {
    term_options =
        strprintf("%s %s %s \"%s\" %d", ps_eps ? "eps" : (ps_portrait ? "portrait" : "landscape"),
                  ps_color ? "color" : "monochrome", ps_solid ? "solid" : "dashed", ps_font.c_str(),
                  ps_fontsize);
}

void PSLATEX_write_options() {
    term_options = strprintf("%s %s", PSLATEX_color ? "color" : "monochrome",
                             PSLATEX_rotate ? "rotate" : "norotate");
}

// The picture size in points of the unrotated page, from the size factors.
void PS_box_corner(long long *x, long long *y) {
    double f = ps_eps ? 0.5 : 1.0;
    double across = 720.0 * f * xsize + 50.5, up = 504.0 * f * ysize + 50.5;
    constexpr long long big = 1000000000;
    if (ps_portrait) {
        *x = clamp_trunc(across, 0, big);
        *y = clamp_trunc(up, 0, big);
    } else {
        *x = clamp_trunc(up, 0, big);
        *y = clamp_trunc(across, 0, big);
    }
}

void PS_path_element(long long x, long long y, bool draw) {
    long long dx = x - PS_pen_x, dy = y - PS_pen_y;
    // "x y L" or "dx dy V" (moves: M, R), whichever is shorter; equal lengths write absolute.
    char absolute[48], relative[48];
    char *a = put_int(absolute, x);
    *a++ = ' ';
    a = put_int(a, y);
    *a++ = ' ';
    *a++ = draw ? 'L' : 'M';
    *a++ = '\n';
    char *r = put_int(relative, dx);
    *r++ = ' ';
    r = put_int(r, dy);
    *r++ = ' ';
    *r++ = draw ? 'V' : 'R';
    *r++ = '\n';
    if (PS_relative_ok && r - relative < a - absolute)
        put_text(outfile, relative, r);
    else
        put_text(outfile, absolute, a);
    PS_relative_ok = true;
    ps_path_count++;
    PS_pen_x = x;
    PS_pen_y = y;
}

}  // namespace

// The font name lands in "/name findfont", in a DSC comment and, for pslatex, inside a TeX
// \special; letters, digits and "-_.+" cover every real font name and cannot break out of any.
bool ps_valid_font_name(const std::string &name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_' || c == '.' || c == '+';
        if (!ok) return false;
    }
    return true;
}

// A PostScript string literal for any bytes: the delimiters and the backslash are escaped,
// and control and non-ASCII bytes written as octal so the file stays 7-bit clean.
void PS_write_string(const char *s) {
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        unsigned char c = *p;
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c >= 127) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    std::fputs(out.c_str(), outfile);
}

void PS_options() {
    // The text of the unchanged settings stands until the new ones are all read, so that a
    // failing option expression leaves show and save with the options still in force.
    PS_write_options();
    // Read into locals first, so that a refused option leaves every setting as it was.
    bool portrait = ps_portrait, eps = ps_eps, color = ps_color, solid = ps_solid;
    std::string font = ps_font;
    int fontsize = ps_fontsize;
    bool set_default = false, set_size = false;

    if (!END_OF_COMMAND()) {
        if (almost_equals(c_token, "p$ortrait")) {
            portrait = true;
            eps = false;
            c_token++;
        } else if (almost_equals(c_token, "l$andscape")) {
            portrait = false;
            eps = false;
            c_token++;
        } else if (almost_equals(c_token, "e$psf")) {
            portrait = true;
            eps = true;
            c_token++;
        } else if (almost_equals(c_token, "d$efault")) {
            portrait = false;
            eps = false;
            color = false;
            font = "Helvetica";
            fontsize = 14;
            set_default = true;
            c_token++;
        }
    }
    if (!END_OF_COMMAND()) {
        if (almost_equals(c_token, "m$onochrome")) {
            color = false;
            c_token++;
        } else if (almost_equals(c_token, "c$olor")) {
            color = true;
            c_token++;
        }
    }
    if (!END_OF_COMMAND()) {
        if (almost_equals(c_token, "s$olid")) {
            solid = true;
            c_token++;
        } else if (almost_equals(c_token, "d$ashed")) {
            solid = false;
            c_token++;
        }
    }
    if (!END_OF_COMMAND() && isstring(c_token)) {
        char name[PS_FONT_LIMIT + 1];
        quote_str(name, c_token);
        if (!ps_valid_font_name(name)) {
            PS_write_options();
            int_error("font name may hold only letters, digits and \"-_.+\"", c_token);
        }
        font = name;
        c_token++;
    }
    if (!END_OF_COMMAND()) {
        int size_token = c_token;
        double d = std::trunc(real_expression());
        if (d > PS_FONTSIZE_MAX) {
            PS_write_options();
            int_error(strprintf("font size must be at most %d points", PS_FONTSIZE_MAX),
                      size_token);
        }
        // Non-positive sizes (and NaN) are ignored.
        if (d >= 1) {
            fontsize = static_cast<int>(d);
            set_size = true;
        }
    }

    ps_portrait = portrait;
    ps_eps = eps;
    ps_color = color;
    ps_solid = solid;
    ps_font = font;
    ps_fontsize = fontsize;
    if (set_default) {
        current_term().v_char = PS_VCHAR;
        current_term().h_char = PS_HCHAR;
    }
    if (set_size) {
        current_term().v_char = static_cast<unsigned>(10 * fontsize);
        current_term().h_char = static_cast<unsigned>(6 * fontsize);
    }
    PS_write_options();
}

namespace {
// The kind of document that init began: the trailer must match its header even when the
// options of the next terminal have changed ps_eps since.
bool ps_document_eps = false;
}  // namespace

void PS_init() {
    ps_document_eps = ps_eps;
    std::fprintf(outfile, "%%!PS-Adobe-2.0%s\n", ps_eps ? " EPSF-2.0" : "");
    std::fputs("%%Creator: trelvix\n", outfile);
    std::fprintf(outfile, "%%%%DocumentFonts: %s\n", ps_font.c_str());
    PS_box_corner(&ps_box_x, &ps_box_y);
    // An EPS file is placed by its box, so the box holds every mark: the x label's
    // descenders (a quarter of the font size) and the border's half line width reach
    // beyond the picture's edges.
    long long margin = 0;
    if (ps_eps)
        margin = static_cast<long long>(std::ceil(current_term().v_char * 0.05 * 0.25 + 0.25));
    std::fprintf(outfile, "%%%%BoundingBox: %lld %lld %lld %lld\n", 50 - margin, 50 - margin,
                 ps_box_x + margin, ps_box_y + margin);
    if (!ps_eps) std::fputs("%%Pages: (atend)\n", outfile);
    std::fputs("%%EndComments\n", outfile);
    std::fputs("/tvxdict 40 dict def\n", outfile);
    std::fputs("tvxdict begin\n", outfile);
    std::fprintf(outfile, "/Color %s def\n", ps_color ? "true" : "false");
    std::fprintf(outfile, "/Solid %s def\n", ps_solid ? "true" : "false");
    std::fprintf(outfile, "/tvxlinewidth %.3f def\n", 5.0);
    std::fprintf(outfile, "/vshift %d def\n", -static_cast<int>(current_term().v_char / 3));
    std::fprintf(outfile, "/dl {%d mul} def\n", 10);
    std::fprintf(outfile, "/hpt %.1f def\n", 31.5);
    std::fprintf(outfile, "/vpt %.1f def\n", 31.5);
    for (const char *line : PS_prolog) {
        std::fputs(line, outfile);
        std::fputc('\n', outfile);
    }
    std::fputs("end\n", outfile);
    std::fputs("%%EndProlog\n", outfile);
    ps_page = 0;
}

void PS_graphics() {
    ps_page++;
    if (!ps_eps) std::fprintf(outfile, "%%%%Page: %d %d\n", ps_page, ps_page);
    std::fputs("tvxdict begin\n", outfile);
    std::fputs("gsave\n", outfile);
    std::fprintf(outfile, "%d %d translate\n", 50, 50);
    if (ps_eps)
        std::fprintf(outfile, "%.3f %.3f scale\n", 0.05, 0.05);
    else
        std::fprintf(outfile, "%.3f %.3f scale\n", 0.1, 0.1);
    if (!ps_portrait) {
        std::fputs("90 rotate\n", outfile);
        std::fprintf(outfile, "0 %lld translate\n", clamp_trunc(-5040.0 * ysize, -1000000000, 0));
    }
    std::fputs("0 setgray\n", outfile);
    // Latin-1 text needs the font re-encoded; the apostrophe, hyphen and grave accent keep
    // the glyphs of their ASCII characters.
    std::fprintf(outfile, "/%s ISOfont %u scalefont setfont\n", ps_font.c_str(),
                 current_term().v_char);
    std::fputs("newpath\n", outfile);
    ps_path_count = 0;
    PS_relative_ok = false;
    PS_pen_x = PS_pen_y = -4000;
    PS_linetype_last = -1;
}

void PS_text() {
    ps_path_count = 0;
    std::fputs("stroke\ngrestore\nend\nshowpage\n", outfile);
}

void PS_reset() {
    std::fputs("%%Trailer\n", outfile);
    if (!ps_document_eps) std::fprintf(outfile, "%%%%Pages: %d\n", ps_page);
    term_init = false;
}

void PS_linetype(int linetype) {
    // Types below the border are never passed; they take the border's style.
    if (linetype < -2) linetype = -2;
    int index = linetype % 9 + 2;
    PS_relative_ok = false;
    if (index == PS_linetype_last) return;
    PS_linetype_last = index;
    std::fprintf(outfile, "LT%c\n", "ba012345678"[index]);
    ps_path_count = 0;
}

void PS_move(unsigned int x, unsigned int y) {
    if (x == PS_pen_x && y == PS_pen_y && PS_relative_ok) return;
    PS_path_element(x, y, false);
}

void PS_vector(unsigned int x, unsigned int y) {
    if (x == PS_pen_x && y == PS_pen_y) return;
    PS_path_element(x, y, true);
    if (ps_path_count >= PS_PATH_LIMIT) {
        std::fputs("currentpoint stroke M\n", outfile);
        ps_path_count = 0;
    }
}

void PS_put_text(unsigned int x, unsigned int y, const char *str) {
    if (str == nullptr || *str == '\0') return;
    PS_move(x, y);
    if (ps_ang != 0)
        std::fprintf(outfile, "currentpoint gsave translate %lld rotate 0 0 M\n", 90LL * ps_ang);
    std::fputc('(', outfile);
    // The page font is re-encoded to Latin-1: one byte per character, "?" for the others.
    PS_write_string(utf8_to_latin1(str).c_str());
    switch (ps_justify) {
    case 0: std::fputs(") Lshow\n", outfile); break;
    case 1: std::fputs(") Cshow\n", outfile); break;
    default: std::fputs(") Rshow\n", outfile); break;
    }
    if (ps_ang != 0) std::fputs("grestore\n", outfile);
    ps_path_count = 0;
    PS_relative_ok = false;
}

int PS_text_angle(int ang) {
    ps_ang = ang;
    return 1;
}

int PS_justify_text(int mode) {
    ps_justify = mode;
    return 1;
}

void PS_point(unsigned int x, unsigned int y, int number) {
    int n = number % 6;
    if (n < -1) n = -1;
    char buf[48];
    char *e = put_int(buf, x);
    *e++ = ' ';
    e = put_int(e, y);
    *e++ = ' ';
    *e++ = "PDABCTS"[n + 1];
    *e++ = '\n';
    put_text(outfile, buf, e);
    PS_relative_ok = false;
    ps_path_count = 0;
    PS_linetype_last = -1;
}

void PSLATEX_options() {
    PSLATEX_write_options();  // stands if an option below fails
    if (!END_OF_COMMAND() && almost_equals(c_token, "d$efault")) {
        PSLATEX_color = false;
        PSLATEX_rotate = true;
        c_token++;
    }
    if (!END_OF_COMMAND() && almost_equals(c_token, "c$olor")) {
        PSLATEX_color = true;
        c_token++;
    }
    if (!END_OF_COMMAND() && almost_equals(c_token, "m$onochrome")) {
        PSLATEX_color = false;
        c_token++;
    }
    if (!END_OF_COMMAND() && almost_equals(c_token, "r$otate")) {
        PSLATEX_rotate = true;
        c_token++;
    }
    if (!END_OF_COMMAND() && almost_equals(c_token, "n$orotate")) {
        PSLATEX_rotate = false;
        c_token++;
    }
    PSLATEX_write_options();
}

void PSLATEX_init() {
    ps_portrait = true;
    ps_eps = false;
    // The colour option takes effect: coloured line types are what "color" asks for.
    ps_color = PSLATEX_color;
    std::fputs("% TRELVIX: LaTeX picture with Postscript\n", outfile);
    std::fputs("\\setlength{\\unitlength}{0.1bp}\n", outfile);
    std::fputs("\\special{!\n", outfile);
    PS_init();
    std::fputs("}\n", outfile);
    PSLATEX_angle = 0;
    PSLATEX_justify = 0;
    PSLATEX_labels.clear();
}

int PSLATEX_scale(double xs, double ys) {
    constexpr long long big = 1000000000;
    current_term().xmax = static_cast<unsigned>(clamp_trunc(3600.0 * xs, 1, big));
    current_term().ymax = static_cast<unsigned>(clamp_trunc(2160.0 * ys, 1, big));
    return 1;
}

void PSLATEX_graphics() {
    // The picture is half a PostScript page but the tic length was not halved with it: in 3D
    // the tic labels, four tic lengths out, ran into the axis labels. Half the length keeps
    // the page's proportions there; 2D pictures keep theirs as they were.
    constexpr unsigned tic = 63;
    current_term().h_tic = current_term().v_tic = is_3d_plot ? tic / 2 : tic;
    std::fprintf(outfile, "\\begin{picture}(%u,%u)(0,0)\n", current_term().xmax,
                 current_term().ymax);
    std::fputs("\\special{\"\n", outfile);
    PS_graphics();
    std::fprintf(outfile, "%f %f translate\n", -500.0, -500.0);
    PSLATEX_labels.clear();
}

void PSLATEX_put_text(unsigned int x, unsigned int y, const char *str) {
    if (str == nullptr || *str == '\0') return;
    with_memory("pslatex", [&] {
        PSLATEX_labels.push_back(pslatex_label{x, y, PSLATEX_angle, PSLATEX_justify, str});
    });
}

int PSLATEX_text_angle(int ang) {
    PSLATEX_angle = ang;
    return 1;
}

int PSLATEX_justify_text(int mode) {
    PSLATEX_justify = mode;
    return 1;
}

void PSLATEX_text() {
    PS_text();
    std::fputs("}\n", outfile);
    for (auto it = PSLATEX_labels.rbegin(); it != PSLATEX_labels.rend(); ++it) {
        std::fprintf(outfile, "\\put(%u,%u){", it->x, it->y);
        const char *s = it->text.c_str();
        if (it->angle == 0) {
            switch (it->justify) {
            case 0: std::fprintf(outfile, "\\makebox(0,0)[l]{%s}", s); break;
            case 1: std::fprintf(outfile, "\\makebox(0,0){%s}", s); break;
            case 2: std::fprintf(outfile, "\\makebox(0,0)[r]{%s}", s); break;
            default: break;
            }
        } else if (it->angle == 1) {
            if (PSLATEX_rotate)
                std::fputs("%\n\\special{ps: gsave currentpoint currentpoint translate\n"
                           "270 rotate neg exch neg exch translate}%\n",
                           outfile);
            switch (it->justify) {
            case 0: std::fprintf(outfile, "\\makebox(0,0)[lb]{\\shortstack{%s}}", s); break;
            case 1: std::fprintf(outfile, "\\makebox(0,0)[b]{\\shortstack{%s}}", s); break;
            case 2: std::fprintf(outfile, "\\makebox(0,0)[lt]{\\shortstack{%s}}", s); break;
            default: break;
            }
            if (PSLATEX_rotate)
                std::fputs("%\n\\special{ps: currentpoint grestore moveto}%\n", outfile);
        }
        std::fputs("}\n", outfile);
    }
    PSLATEX_labels.clear();
    std::fputs("\\end{picture}\n", outfile);
}

void PSLATEX_reset() { term_init = false; }
