// The tpic driver: a LaTeX picture whose lines and symbols are tpic \special commands
// (pen, path, arc, shade), read by the DVI driver. Paths are collected and written when
// they end, because dashed-and-dotted styles stroke the same points twice.
#include "term/tpic.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/util.h"
#include "core/value.h"
#include "expr/eval.h"
#include "term/numtext.h"
#include "term/term.h"
#include "term/texlabel.h"

namespace {

// Turns pen moves into buffered paths and point symbols, arrows and labels into \put commands
// written at once. TPIC_vector opens or extends the path in tpic_path, and tpic_endline writes it
// in the style of the current line type. The entries that move the pen, change the type, write
// other output or end the picture therefore call tpic_endline first, directly or through
// TPIC_move. Coordinates are clamped as they arrive, and the state lives in file variables, so one
// picture is built at a time.
constexpr unsigned TPIC_XMAX = 5000, TPIC_YMAX = 3000;
// Milli-inches; TeX holds no dimension beyond 16383.99pt (about 226 inches).
constexpr unsigned TPIC_COORD_MAX = 200000;
constexpr int TPIC_SIZE_MAX = 10000;  // point size and line width: 10 inches
constexpr double TPIC_INTERVAL_MIN = 0.000001, TPIC_INTERVAL_MAX = 100.0;
// Counts the starting point too, so a full buffer holds 99 segments.
constexpr int TPIC_PATH_POINTS = 100;

// Point size and line width are in milli-inches, the interval in inches. They outlive a "set
// terminal", whose omitted values leave them as they were.
int tpic_pointsize = 40;
int tpic_linewidth = 6;
double tpic_interval = 0.1;
int tpic_point_types = 30;
int tpic_numlines = 41;
unsigned tpic_posx = 0, tpic_posy = 0;
int tpic_linetype = -1;
// True from tpic_startline to tpic_endline; meanwhile the pen width is already in the output but
// the points are only in tpic_path.
bool tpic_inline = false;
int tpic_linecount = 0;
unsigned tpic_path[TPIC_PATH_POINTS][2];
int tpic_angle = 0;
int tpic_justify = 0;

enum { TPIC_SOLID = 0, TPIC_DOTTED = 1, TPIC_DASHED = 2, TPIC_DASH_DOT2 = 3, TPIC_DASH_DOT3 = 4 };

struct tpic_line_style {
    int width_kind;     // 1, 3 or 5 times the line width
    int interval_kind;  // times the interval
    int style;
};

// The rows for line types -2 to 38 follow one rule.
tpic_line_style tpic_line(int lt) {
    if (lt == -2) return {2, 1, TPIC_SOLID};
    if (lt == -1) return {1, 1, TPIC_DASHED};
    if (lt < 3) return {lt % 3 + 1, 1, TPIC_SOLID};
    // Width changes with every type, style with every third and interval with every twelfth, so 3
    // to 38 give 3 x 4 x 3 = 36 different looks. Type 7 gives width kind 2, interval kind 1 and
    // style 2 (dashed); type 15 is dotted like type 3, but at twice the interval.
    return {lt % 3 + 1, (lt - 3) / 12 + 1, ((lt - 3) / 3) % 4 + 1};
}

int tpic_pen_width(int kind) {
    switch (kind) {
    case 1: return tpic_linewidth;
    case 2: return 3 * tpic_linewidth;
    default: return 5 * tpic_linewidth;
    }
}

enum tpic_shape {
    DIAMOND,
    PLUS,
    BOX,
    TIMES,
    TRIANGLE,
    STAR,
    HEXAGON,
    CIRCLE,
    DOUBLE_CIRCLE,
    CIRCLE_VBAR,
    CIRCLE_HBAR,
    CIRCLE_PLUS,
    CIRCLE_TIMES,
    CIRCLE_STAR,
    CIRCLE_DOT,
    CIRCLE_DIAMOND,
    CIRCLE_BOX,
    CIRCLE_TRIANGLE,
    CIRCLE_HEXAGON,
    CIRCLE_PLUS_TIMES
};

struct tpic_point_type {
    int fill;  // 0: thick pen, 1: open (white shade), 3: filled
    int size;  // 1: point size, 2: times 1.4142, 3: twice
    tpic_shape shape;
};

// Indexed by the point number modulo 30, so the order of the rows decides which symbol a curve
// gets.
const tpic_point_type tpic_point[30] = {
    {1, 2, DIAMOND},
    {0, 2, PLUS},
    {1, 2, BOX},
    {0, 2, TIMES},
    {1, 2, TRIANGLE},
    {0, 2, STAR},
    {1, 1, CIRCLE},
    {1, 2, CIRCLE},
    {1, 3, CIRCLE},
    {3, 1, CIRCLE},
    {3, 2, CIRCLE},
    {3, 3, CIRCLE},
    {3, 2, DIAMOND},
    {3, 2, BOX},
    {3, 2, TRIANGLE},
    {1, 2, HEXAGON},
    {3, 2, HEXAGON},
    {1, 2, DOUBLE_CIRCLE},
    {1, 2, CIRCLE_VBAR},
    {1, 2, CIRCLE_HBAR},
    {1, 2, CIRCLE_PLUS},
    {1, 2, CIRCLE_TIMES},
    {1, 2, CIRCLE_STAR},
    {3, 2, DOUBLE_CIRCLE},
    {1, 2, CIRCLE_DOT},
    {1, 2, CIRCLE_DIAMOND},
    {1, 2, CIRCLE_BOX},
    {1, 2, CIRCLE_TRIANGLE},
    {1, 2, CIRCLE_HEXAGON},
    {1, 2, CIRCLE_PLUS_TIMES},
};

// Moves a coordinate beyond the limit onto it instead of dropping the point, so a line towards
// such a point may change its slope.
unsigned coord(unsigned v) { return v > TPIC_COORD_MAX ? TPIC_COORD_MAX : v; }

// Writes the three values in the order TPIC_options reads them, for example "40 6 0.100000".
void TPIC_write_options() {
    term_options = strprintf("%d %d %f", tpic_pointsize, tpic_linewidth, tpic_interval);
}

// Adds a path point relative to the enclosing \put, with y growing downwards: a negative y lies
// above the symbol's centre.
void P(int x, int y) {
    out_line().text("\\special{pa ").num(x).ch(' ').num(y).ch('}').write(outfile);
}
// Strokes the points collected since the last stroke as one solid line; strokes that must not be
// joined each need their own call.
void F() { std::fputs("\\special{fp}%\n", outfile); }
// Draws a circle around the \put point. The end angle of 7 radians exceeds a full turn (about
// 6.28), so the circle closes.
void A(int r) { std::fprintf(outfile, "\\special{ar 0 0 %d %d 0 7}", r, r); }
// Shades only the next figure, so it must come directly before the shape it is meant to fill.
void S(double v) { std::fprintf(outfile, "\\special{sh %f}", v); }

void tpic_diamond(int s) {
    // Half the diagonal of a square with side 2 * s, which makes this tpic_box turned by 45
    // degrees; s = 40 gives d = 56.
    int d = static_cast<int>(1.4142 * s);
    P(0, d);
    P(-d, 0);
    P(0, -d);
    P(d, 0);
    P(0, d);
    F();
}
void tpic_plus(int s) {
    P(0, s);
    P(0, -s);
    F();
    P(s, 0);
    P(-s, 0);
    F();
}
void tpic_box(int s) {
    P(s, s);
    P(-s, s);
    P(-s, -s);
    P(s, -s);
    P(s, s);
    F();
}
void tpic_times(int s) {
    // Shortens the offsets so that the diagonal arms are about s long, like those of tpic_plus; s
    // = 40 gives 28.
    int d = static_cast<int>(s / 1.4142);
    P(d, d);
    P(-d, -d);
    F();
    P(d, -d);
    P(-d, d);
    F();
}
void tpic_triangle(int s) {
    // All three corners lie about 2 * h from the centre, which keeps the triangle equilateral and
    // centred on the point. For s = 40, h is 24 and w is 41.
    int h = static_cast<int>(s / 1.6119), w = static_cast<int>(1.7321 * h);
    P(0, -2 * h);
    P(-w, h);
    P(w, h);
    P(0, -2 * h);
    F();
}
void tpic_star(int s) {
    // The factor is the square root of 3, so the slanted arms are as long as the vertical ones, 2
    // * h, and the star fits a circle of radius s.
    int h = s / 2, w = static_cast<int>(1.7321 * h);
    P(0, 2 * h);
    P(0, -2 * h);
    F();
    P(w, h);
    P(-w, -h);
    F();
    P(w, -h);
    P(-w, h);
    F();
}
void tpic_hexagon(int s) {
    int h = s / 2, w = static_cast<int>(1.7321 * h);
    P(0, 2 * h);
    P(-w, h);
    P(-w, -h);
    P(0, -2 * h);
    P(w, -h);
    P(w, h);
    P(0, 2 * h);
    F();
}

// Draws one symbol around the \put point. The pen and the first shade come from TPIC_point and
// apply to the first figure here; a second figure that needs a fill sets its own shade.
void tpic_shape_at(tpic_shape shape, int s) {
    switch (shape) {
    case DIAMOND: tpic_diamond(s); break;
    case PLUS: tpic_plus(s); break;
    case BOX: tpic_box(s); break;
    case TIMES: tpic_times(s); break;
    case TRIANGLE: tpic_triangle(s); break;
    case STAR: tpic_star(s); break;
    case HEXAGON: tpic_hexagon(s); break;
    case CIRCLE: A(s); break;
    case DOUBLE_CIRCLE:
        A(s);
        // Resets the shade to white for the inner circle, so that the filled variant becomes a
        // ring instead of a solid disc.
        S(0);
        A(s / 2);
        break;
    case CIRCLE_VBAR:
        A(s);
        P(0, s);
        P(0, -s);
        F();
        break;
    case CIRCLE_HBAR:
        A(s);
        P(s, 0);
        P(-s, 0);
        F();
        break;
    case CIRCLE_PLUS:
        A(s);
        tpic_plus(s);
        break;
    case CIRCLE_TIMES:
        A(s);
        tpic_times(s);
        break;
    case CIRCLE_STAR:
        A(s);
        tpic_star(s);
        break;
    case CIRCLE_DOT:
        A(s);
        S(1);
        A(s / 2);
        break;
    case CIRCLE_DIAMOND:
        A(s);
        S(1);
        // A diamond reaches 1.4142 times its size, so it is shrunk to stay inside the circle: s =
        // 56 gives size 37 and corners at 52. The box needs the same factor for its corners.
        tpic_diamond(static_cast<int>(s / 1.5));
        break;
    case CIRCLE_BOX:
        A(s);
        S(1);
        tpic_box(static_cast<int>(s / 1.5));
        break;
    case CIRCLE_TRIANGLE:
        A(s);
        S(1);
        tpic_triangle(static_cast<int>(s / 1.5));
        break;
    case CIRCLE_HEXAGON:
        A(s);
        S(1);
        tpic_hexagon(static_cast<int>(s / 1.2));
        break;
    case CIRCLE_PLUS_TIMES:
        A(s);
        tpic_plus(s);
        tpic_times(s);
        break;
    }
}

// tpic readers take every "pa" of a path from the place of its drawing special ("fp", "da",
// "dt"), so a path is one \put at its first point holding all of them, with offsets from
// there and y growing downwards.
void tpic_write_points() {
    // Signed 64-bit origins make the differences signed, since the stored coordinates are
    // unsigned. With a first point (100, 200), the point (130, 250) is written as "30 -50".
    const long long x0 = tpic_path[0][0], y0 = tpic_path[0][1];
    for (int i = 0; i < tpic_linecount; i++)
        std::fprintf(outfile, "\\special{pa %lld %lld}%%\n", tpic_path[i][0] - x0,
                     y0 - tpic_path[i][1]);
}

// Does nothing without an open path, so callers need not check. It reads tpic_linetype when the
// path ends, which is why the type may change only after this call.
void tpic_endline() {
    if (!tpic_inline) return;
    std::fprintf(outfile, "\\put(%u,%u){", tpic_path[0][0], tpic_path[0][1]);
    tpic_write_points();
    tpic_line_style l = tpic_line(tpic_linetype);
    double i = tpic_interval * l.interval_kind;
    switch (l.style) {
    case TPIC_SOLID: std::fputs("\\special{fp}%\n", outfile); break;
    case TPIC_DOTTED: std::fprintf(outfile, "\\special{dt %f}%%\n", i); break;
    case TPIC_DASHED: std::fprintf(outfile, "\\special{da %f}%%\n", i); break;
    default:
        // Dashes, then dots between them over the same points.
        std::fprintf(outfile, "\\special{da %f}%%\n", i);
        // The dash special has used up the path, so the points must be written again before the
        // dots can follow them.
        tpic_write_points();
        // With the default interval of 0.1, type 9 puts dots every 0.05 inches and type 12 every
        // 0.033.
        std::fprintf(outfile, "\\special{dt %f}%%\n", i / (l.style == TPIC_DASH_DOT2 ? 2 : 3));
        break;
    }
    std::fputs("}%\n", outfile);
    tpic_inline = false;
    tpic_linecount = 0;
}

// Writes the pen width at once, ahead of the path's \put, and takes the current pen position as
// the first point. TPIC_vector adds the second right after, so a path never has fewer than two
// points.
void tpic_startline() {
    std::fprintf(outfile, "\\special{pn %d}", tpic_pen_width(tpic_line(tpic_linetype).width_kind));
    tpic_path[0][0] = tpic_posx;
    tpic_path[0][1] = tpic_posy;
    tpic_linecount = 1;
    tpic_inline = true;
}

// Reads one option value; false when the options ended before it.
bool tpic_option_value(double *value, int *at) {
    if (END_OF_COMMAND()) return false;
    *at = c_token;
    *value = real_expression();
    return true;
}

// A sloped arrow shaft as a tpic path.
void tpic_shaft(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey) {
    // The shaft goes through the normal path code and so takes the width and style of the current
    // line type.
    TPIC_move(sx, sy);
    TPIC_vector(ex, ey);
    TPIC_move(ex, ey);  // writes the path before the head
}

}  // namespace

// Reads up to three values by position: point size, line width, interval. They are gathered in
// locals and stored together at the end, so an error in a later value does not leave an earlier
// one half applied.
void TPIC_options() {
    TPIC_write_options();  // stands if an option below fails
    int pointsize = tpic_pointsize, linewidth = tpic_linewidth;
    double interval = tpic_interval;
    double v;
    int at = 0;
    if (tpic_option_value(&v, &at)) {
        // Truncated before the tests: 10000.9 passes as 10000, while 0.7 becomes 0 and, like any
        // value not above zero, keeps the current size. The upper limit also keeps the cast to int
        // in range.
        double d = std::trunc(v);
        if (d > TPIC_SIZE_MAX)
            int_error(strprintf("point size must be at most %d milli-inches", TPIC_SIZE_MAX), at);
        if (d > 0) pointsize = static_cast<int>(d);
        if (tpic_option_value(&v, &at)) {
            d = std::trunc(v);
            if (d > TPIC_SIZE_MAX)
                int_error(strprintf("line width must be at most %d milli-inches", TPIC_SIZE_MAX),
                          at);
            if (d > 0) linewidth = static_cast<int>(d);
            if (tpic_option_value(&v, &at)) {
                // Printed with six decimals, so smaller intervals would read back as zero.
                if (v > 0 && (v < TPIC_INTERVAL_MIN || v > TPIC_INTERVAL_MAX))
                    int_error("interval must lie between 0.000001 and 100 inches", at);
                if (v > 0) interval = v;
            }
        }
    }
    tpic_pointsize = pointsize;
    tpic_linewidth = linewidth;
    tpic_interval = interval;
    TPIC_write_options();
}

void TPIC_init() {
    tpic_point_types = 30;
    tpic_numlines = 41;
    tpic_posx = tpic_posy = 0;
    TPIC_linetype(-1);
    std::fputs("% TRELVIX: LaTeX picture using tpic \\specials\n", outfile);
    // The two types below zero are left out of the count, which gives the 39 curve types that
    // TPIC_linetype cycles through.
    std::fprintf(outfile, "%%          with %d point types and %d line types\n", tpic_point_types,
                 tpic_numlines - 2);
    std::fprintf(outfile, "%% Options: pointsize = %d, linewidth = %d, interval = %f\n",
                 tpic_pointsize, tpic_linewidth, tpic_interval);
    std::fputs("% To change above options, say:\n", outfile);
    std::fputs("% set terminal tpic pointsize_value linewidth_value interval_value\n", outfile);
    std::fputs("% (pointsize and linewidth - integers in milli-inches.\n", outfile);
    std::fputs("%  interval - a float in inches.  If zero is specified, \n", outfile);
    std::fputs("%  the default value is chosen.)\n", outfile);
    // One picture unit is a milli-inch, the unit of the \special coordinates, so \put positions
    // and path offsets share one scale.
    std::fprintf(outfile, "\\setlength{\\unitlength}{%fin}%%\n", 0.001);
}

// Scales the fixed base size, not the row's current one, so repeated calls do not accumulate: a
// factor of 0.5 always gives 2500 wide, and 50 is cut to 200000.
int TPIC_scale(double xs, double ys) {
    current_term().xmax = tex_scaled_size(TPIC_XMAX, xs, TPIC_COORD_MAX);
    current_term().ymax = tex_scaled_size(TPIC_YMAX, ys, TPIC_COORD_MAX);
    return 1;
}

void TPIC_graphics() {
    struct head {
        const char *prefix;
        long long w, h, x, y;
        const char *comment;
    };
    const long long X = current_term().xmax, Y = current_term().ymax;
    // Only the first header is live; the rest are TeX comments offering the same picture with
    // margins cut. At 5000 by 3000, trimming the left gives (4124,3000)(876,0). Signed sizes let a
    // picture smaller than its margins print a negative number instead of a wrapped one.
    const head heads[] = {
        {"", X, Y, 0, 0, ""},
        {"% ", X - 876, Y, 876, 0, "trim left margin"},
        {"% ", X - 215, Y, 0, 0, "trim right margin"},
        {"% ", X - 1091, Y, 876, 0, "trim left & right margins"},
        {"% ", X, Y - 379, 0, 0, "trim top margin"},
        {"% ", X, Y - 533, 0, 533, "trim bottom margin"},
        {"% ", X, Y - 912, 0, 533, "trim top & bottom margins"},
    };
    for (const head &h : heads)
        std::fprintf(outfile, "%s\\begin{picture}(%lld,%lld)(%lld,%lld)%% %s\n", h.prefix, h.w, h.h,
                     h.x, h.y, h.comment);
    std::fputs("\\tenrm%\n", outfile);
}

void TPIC_text() {
    tpic_endline();
    std::fputs("\\end{picture}\n", outfile);
}

void TPIC_reset() {
    tpic_endline();
    tpic_posx = tpic_posy = 0;
    term_init = false;
}

void TPIC_linetype(int lt) {
    // Must come before the change, or the open path would be drawn in the new style.
    tpic_endline();
    // Types from 39 up start again at 0: 39 becomes 0 and 40 becomes 1.
    if (lt >= 39) lt %= 39;
    if (lt < -2) lt = -2;
    tpic_linetype = lt;
}

// Writes nothing for the new position itself; it becomes output only when a vector starts from it.
void TPIC_move(unsigned int x, unsigned int y) {
    tpic_endline();
    tpic_posx = coord(x);
    tpic_posy = coord(y);
}

void TPIC_vector(unsigned int x, unsigned int y) {
    // A full buffer is written and a new path starts at the pen, which is the last point stored,
    // so the curve has no gap. 150 vectors in a row give one path of 99 segments and one of 51.
    if (tpic_inline && tpic_linecount >= TPIC_PATH_POINTS) tpic_endline();
    if (!tpic_inline) tpic_startline();
    tpic_posx = coord(x);
    tpic_posy = coord(y);
    tpic_path[tpic_linecount][0] = tpic_posx;
    tpic_path[tpic_linecount][1] = tpic_posy;
    tpic_linecount++;
}

void TPIC_point(unsigned int x, unsigned int y, int number) {
    // Closes any open path and leaves the clamped position in tpic_posx and tpic_posy for the \put
    // below.
    TPIC_move(x, y);
    std::fprintf(outfile, "\\put(%u,%u){", tpic_posx, tpic_posy);
    if (number < 0) {
        std::fputs("\\rule{.1pt}{.1pt}", outfile);
    } else {
        const tpic_point_type &p = tpic_point[number % tpic_point_types];
        if (p.fill == 0) {
            // Crossed strokes have no interior to shade, so they get a pen three times as thick.
            // The width does not leak into later curves, because each path sets its own.
            std::fprintf(outfile, "\\special{pn %d}", 3 * tpic_linewidth);
        } else {
            std::fprintf(outfile, "\\special{pn %d}", tpic_linewidth);
            S(p.fill == 3 ? 1 : 0);
        }
        // The default point size of 40 gives 40, 56 or 80.
        int s = p.size == 1   ? tpic_pointsize
                : p.size == 2 ? static_cast<int>(1.4142 * tpic_pointsize)
                              : 2 * tpic_pointsize;
        tpic_shape_at(p.shape, s);
    }
    std::fputs("}%\n", outfile);
}

void TPIC_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    tpic_endline();  // the arrow's \put must not land inside an open path
    // A rise of 50 over 100 matches slope (2,1) and becomes a plain \vector. A rise of 10 over 100
    // has no match, so tpic_shaft draws the line and a head of slope (4,1) is put at the tip.
    best_latex_arrow(coord(sx), coord(sy), coord(ex), coord(ey), head, tpic_shaft);
    // Leaves the pen at the tip, where a following vector continues.
    tpic_posx = coord(ex);
    tpic_posy = coord(ey);
}

void TPIC_put_text(unsigned int x, unsigned int y, const char *str) {
    tpic_endline();
    std::string s = latex_label_text(str ? str : "");
    std::fprintf(outfile, "\\put(%u,%u)", coord(x), coord(y));
    if (tpic_angle == 0) {
        // The box has no size, so the option alone decides which side of the point the text
        // extends to; without one it is centred.
        const char *opt = tpic_justify == 0 ? "[l]" : tpic_justify == 1 ? "" : "[r]";
        std::fprintf(outfile, "{\\makebox(0,0)%s{%s}}\n", opt, s.c_str());
    } else {
        // For vertical text the justification runs upwards: left puts the bottom of the text at
        // the point, centre its middle and right its top.
        const char *opt = tpic_justify == 0 ? "[lb]" : tpic_justify == 1 ? "[l]" : "[lt]";
        std::fprintf(outfile, "{\\makebox(0,0)%s{\\shortstack{%s}}}\n", opt, s.c_str());
    }
}

// Only remembered until the next TPIC_put_text; the nonzero answer tells the renderer that
// vertical text is handled here.
int TPIC_text_angle(int angle) {
    tpic_angle = angle;
    return 1;
}

// Modes other than 0 and 1 are treated as right by TPIC_put_text.
int TPIC_justify_text(int mode) {
    tpic_justify = mode;
    return 1;
}
