// The LaTeX picture drivers. "latex" builds lines from \rule boxes: horizontal and vertical
// runs are kept open so a polyline's straight pieces merge into one rule, sloped lines are
// staircases of overlapping rules, dotted types are spaced \usebox dots. "emtex" shares it
// but draws solid lines with emTeX specials; "eepic" writes eepic \path commands.
#include "term/latex.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/util.h"
#include "core/value.h"
#include "expr/eval.h"
#include "term/numtext.h"
#include "term/term.h"
#include "term/texlabel.h"

namespace {

// 72.27 TeX points to the inch, divided by 300, give 0.2409, so the 1500 by 900 picture below is
// 361.35pt by 216.81pt, or 5 by 3 inches.
constexpr double LATEX_UNIT = 0.2409;  // points per device unit (1/300 inch)
constexpr unsigned LATEX_XMAX = 1500, LATEX_YMAX = 900;
constexpr unsigned LATEX_VCHAR = 45, LATEX_HCHAR = 22;
// TeX holds no dimension beyond 16383.99pt; this many units stay well inside it.
constexpr unsigned LATEX_COORD_MAX = 65535;
// TeX refuses a font "at" size of 2048pt or more.
constexpr int LATEX_FONTSIZE_MAX = 2047;
// Dots name the saved box instead of spelling out a rule, so they take whatever thickness
// LATEX_linetype last stored in \plotpoint.
const char *const LATEX_DOT = "\\usebox{\\plotpoint}";

std::string LATEX_font = "cmr";
int LATEX_fontsize = 10;
bool emtex = false;
// Pen position in device units, already limited by coord(); it is also the place where
// LATEX_flushdot writes an owed dot.
int LATEX_posx = 0, LATEX_posy = 0;
// True when the next vector begins a new line; false lets it extend the open rule or carry on the
// dot spacing.
bool LATEX_moved = true;
// Thickness in points of the \plotpoint box in force; 0 matches no line type, so it forces the
// next LATEX_linetype to write the box.
float LATEX_size = 0;
// The current thickness in device units, about 4.15 for a 1pt line.
float LATEX_dotsize = 0;
float LATEX_dotspace = 0;
// Set when a dotted segment ends past its last dot. The dot at the end point is written if the
// line stops there and decided anew if another dotted segment follows.
bool LATEX_needsdot = false;
// Distance covered since the last dot, as a fraction of one dot spacing.
float LATEX_left = 0;
int latex_justify = 0;
int latex_angle = 0;

// The rule still open for merging. w and h keep the sign of the drawing direction, so a run to the
// left has a negative w until LATEX_rule writes it.
struct pending_rule {
    bool valid = false;
    float x = 0, y = 0, w = 0, h = 0;
};
pending_rule LATEX_rule_pending;

struct latex_line {
    float size;      // thickness in points
    float dotspace;  // dot spacing in points, 0 for solid
};
// Indexed by line type: 0 to 2 are solid, 3 to 5 dotted. Negative types share entry 0.
const latex_line LATEX_lines[] = {
    {1.0f, 0.0f}, {0.35f, 0.0f}, {0.6f, 0.0f}, {0.5f, 3.0f}, {0.5f, 7.0f}, {0.5f, 11.0f},
};
// The thickness of the \plotpoint box that init leaves outside every picture.
constexpr float LATEX_PREAMBLE_SIZE = 1.0f;

const char *const LATEX_points[] = {
    "\\raisebox{-.8pt}{\\makebox(0,0){$\\Diamond$}}",
    "\\makebox(0,0){$+$}",
    "\\raisebox{-.8pt}{\\makebox(0,0){$\\Box$}}",
    "\\makebox(0,0){$\\times$}",
    "\\makebox(0,0){$\\triangle$}",
    "\\makebox(0,0){$\\star$}",
    "\\circle{12}",
    "\\circle{18}",
    "\\circle{24}",
    "\\circle*{12}",
    "\\circle*{18}",
    "\\circle*{24}",
};
const char *const EEPIC_points[] = {
    "\\raisebox{-1.2pt}{\\makebox(0,0){$\\Diamond$}}",
    "\\makebox(0,0){$+$}",
    "\\raisebox{-1.2pt}{\\makebox(0,0){$\\Box$}}",
    "\\makebox(0,0){$\\times$}",
    "\\makebox(0,0){$\\triangle$}",
    "\\makebox(0,0){$\\star$}",
    "\\circle{12}",
    "\\circle{18}",
    "\\circle{24}",
    "\\circle*{12}",
    "\\circle*{18}",
    "\\circle*{24}",
};
constexpr int LATEX_POINT_TYPES = 12;

unsigned EEPIC_posx = 0, EEPIC_posy = 0;
int EEPIC_type = 0;
bool EEPIC_inline = false;
// Points written in the open path, its start included.
int EEPIC_linecount = 0;
int eepic_justify = 0;
int eepic_angle = 0;
const char *const EEPIC_lines[] = {
    "\\thicklines \\path",          // -2
    "\\thinlines \\drawline[-50]",  // -1
    "\\thinlines \\path",           // 0
    "\\thicklines \\path",          // 1
    "\\Thicklines \\path",          // 2
};
constexpr int EEPIC_PATH_POINTS = 50;

// At the limit, 65535 units come to about 15787pt.
unsigned coord(unsigned v) { return v > LATEX_COORD_MAX ? LATEX_COORD_MAX : v; }

void LATEX_write_options() {
    term_options =
        strprintf("%s %d point", LATEX_font == "cmtt" ? "courier" : "roman", LATEX_fontsize);
}

// Code 0 starts a rule, 1 continues the previous line's rule, 2 only flushes.
void LATEX_rule(int code, float x, float y, float w, float h) {
    pending_rule &p = LATEX_rule_pending;
    // A side of zero draws nothing, and returning here leaves the open rule open for the next
    // piece.
    if (code != 2 && (w == 0 || h == 0)) return;
    // Code 1 promises that this piece starts where the open rule ends, so just the cross position,
    // thickness and direction are compared.
    if (p.valid && code == 1) {
        // An open h of 50 followed by 30 becomes 80; followed by -30 the product is negative, so a
        // line that doubles back gets a rule of its own.
        if (static_cast<int>(x) == static_cast<int>(p.x) && w == p.w && h * p.h >= 0) {
            p.h += h;
            return;
        }
        if (static_cast<int>(y) == static_cast<int>(p.y) && h == p.h && w * p.w >= 0) {
            p.w += w;
            return;
        }
    }
    if (p.valid) {
        // \rule grows right and up from its corner, so a run drawn left or down is turned round: x
        // 100 with w -40 becomes x 60 with w 40.
        if (p.w < 0) {
            p.x += p.w;
            p.w = -p.w;
        }
        if (p.h < 0) {
            p.y += p.h;
            p.h = -p.h;
        }
        // This must still be the thickness the rule was started with, which is why LATEX_linetype
        // flushes before it changes LATEX_dotsize.
        float ds = LATEX_dotsize;
        // A run shorter than the line is thick becomes a single dot. Otherwise the rule is lowered
        // by half the thickness, which centres a horizontal line on y.
        if (p.w < ds || p.h < ds)
            std::fprintf(outfile, "\\put(%.1f,%.1f){%s}\n", p.x, p.y, LATEX_DOT);
        else
            std::fprintf(outfile, "\\put(%.1f,%.1f){\\rule[%.3fpt]{%.3fpt}{%.3fpt}}\n", p.x, p.y,
                         -ds * LATEX_UNIT / 2, p.w * LATEX_UNIT, p.h * LATEX_UNIT);
    }
    if (code == 2) {
        p.valid = false;
    } else {
        p = pending_rule{true, x, y, w, h};
    }
}

void LATEX_flush_rule() { LATEX_rule(2, 0, 0, 0, 0); }

// Writes at the stored pen position, so callers run it before they change LATEX_posx and
// LATEX_posy.
void LATEX_flushdot() {
    if (LATEX_needsdot)
        std::fprintf(outfile, "\\put(%d,%d){%s}\n", LATEX_posx, LATEX_posy, LATEX_DOT);
    LATEX_needsdot = false;
}

float sign_of(float v) { return v >= 0 ? 1.0f : -1.0f; }

// A staircase of overlapping rules (runs of length r) approximates a sloped line of
// thickness ds; end caps square off both ends.
void LATEX_solid_line(int x1, int x2, int y1, int y2) {
    // Arguments come as both x values, then both y values. Vertical and horizontal pieces go to
    // LATEX_rule with signed lengths; sloped ones are written at once.
    float dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
    float ds = LATEX_dotsize;
    // A line of no length gets a dot after a move; in the middle of a line the point is covered
    // already. LATEX_moved stays set, so the next vector still starts afresh.
    if (dx == 0 && dy == 0) {
        if (LATEX_moved) {
            LATEX_flush_rule();
            out_line()
                .text("\\put(")
                .num(x1)
                .ch(',')
                .num(y1)
                .text("){")
                .text(LATEX_DOT)
                .text("}\n")
                .write(outfile);
        }
        return;
    }
    int code = LATEX_moved ? 0 : 1;
    LATEX_moved = false;
    if (dx == 0) {
        LATEX_rule(code, static_cast<float>(x1), static_cast<float>(y1), ds, dy);
        return;
    }
    if (dy == 0) {
        LATEX_rule(code, static_cast<float>(x1), static_cast<float>(y1), dx, ds);
        return;
    }
    // Neither difference is zero here, so the slope and its reciprocal can both be used as
    // divisors.
    float s = dy / dx;
    if (std::fabs(dy) <= std::fabs(dx)) {
        // A run of ds/|s| climbs one thickness, and the extra quarter makes neighbouring steps
        // overlap. For dx 100, dy 50 and a 1pt line, r is 2.25 * 4.15 = 9.34 units.
        float r = (1 / std::fabs(s) + 0.25f) * ds;
        if (std::fabs(dx) < r) r = std::fabs(dx);
        float sg = sign_of(dy);
        // Up to one thickness of the rise, half at each end, is taken off the height that the
        // staircase has to climb.
        float h0 = ds < std::fabs(dy) ? ds : std::fabs(dy);
        float e = dy - sg * h0;
        // About two steps per unit of remaining height: with dy 50, e is 45.85 and n is 92. A line
        // no longer than one run, or with almost no height left, stays one rule.
        unsigned n = 1;
        if (!(r == std::fabs(dx) || 2 * std::fabs(e) + 0.5f < 1))
            n = static_cast<unsigned>(2 * std::fabs(e) + 0.5f);
        float a;
        // Handling one rule apart also keeps the n - 1 below from being zero.
        if (n == 1) {
            std::fprintf(outfile, "\\put(%d,%.2f){\\rule{%.3fpt}{%.3fpt}}\n", x1 < x2 ? x1 : x2,
                         (y1 + y2 - ds) / 2, r * LATEX_UNIT, ds * LATEX_UNIT);
            a = r / 2 * sign_of(dx);
        } else {
            // In the same example, 92 rules of 9.34 by 0.498 units are placed 0.996 apart in x, so
            // the last run ends exactly at the line's end.
            float stepy = e / static_cast<float>(n);
            float stepx = (dx >= 0 ? dx - r : dx + r) / static_cast<float>(n - 1);
            // \rule grows to the right of its \put point, so a line drawn leftwards starts one run
            // further left.
            float x0 = static_cast<float>(x1) - (stepx < 0 ? r : 0);
            float y0 = static_cast<float>(y1) - (std::fabs(stepy) - sg * h0) / 2;
            std::fprintf(outfile, "\\multiput(%.2f,%.2f)(%.3f,%.3f){%u}{\\rule{%.3fpt}{%.3fpt}}\n",
                         x0, y0, stepx, stepy, n, r * LATEX_UNIT, std::fabs(stepy) * LATEX_UNIT);
            a = r / 2 * sign_of(stepx);
        }
        // Two half runs of full thickness, one from each end point inwards, form the caps; a is
        // the length of one cap with the sign of dx.
        std::fprintf(outfile, "\\multiput(%.2f,%.2f)(%.3f,%.3f){2}{\\rule{%.3fpt}{%.3fpt}}\n",
                     static_cast<float>(x1) - (dx - a < 0 ? r / 2 : 0),
                     static_cast<float>(y1) - ds / 2, dx - a, dy, r / 2 * LATEX_UNIT,
                     ds * LATEX_UNIT);
    } else {
        // The steep case swaps the roles of x and y: runs are vertical and the steps move
        // sideways. dx 50 and dy 100 give the same 9.34 and 92 as above.
        float r = (std::fabs(s) + 0.25f) * ds;
        if (std::fabs(dy) < r) r = std::fabs(dy);
        float sg = sign_of(dx);
        float h0 = ds < std::fabs(dx) ? ds : std::fabs(dx);
        float e = dx - sg * h0;
        unsigned n = 1;
        if (!(r == std::fabs(dy) || 2 * std::fabs(e) + 0.5f < 1))
            n = static_cast<unsigned>(2 * std::fabs(e) + 0.5f);
        float a;
        if (n == 1) {
            std::fprintf(outfile, "\\put(%.2f,%d){\\rule{%.3fpt}{%.3fpt}}\n", (x1 + x2 - ds) / 2,
                         y1 < y2 ? y1 : y2, ds * LATEX_UNIT, r * LATEX_UNIT);
            a = r / 2 * sign_of(dy);
        } else {
            float stepx = e / static_cast<float>(n);
            float stepy = (dy >= 0 ? dy - r : dy + r) / static_cast<float>(n - 1);
            float x0 = static_cast<float>(x1) - (std::fabs(stepx) - sg * h0) / 2;
            float y0 = static_cast<float>(y1) - (stepy < 0 ? r : 0);
            std::fprintf(outfile, "\\multiput(%.2f,%.2f)(%.3f,%.3f){%u}{\\rule{%.3fpt}{%.3fpt}}\n",
                         x0, y0, stepx, stepy, n, std::fabs(stepx) * LATEX_UNIT, r * LATEX_UNIT);
            a = r / 2 * sign_of(stepy);
        }
        std::fprintf(outfile, "\\multiput(%.2f,%.2f)(%.3f,%.3f){2}{\\rule{%.3fpt}{%.3fpt}}\n",
                     static_cast<float>(x1) - ds / 2,
                     static_cast<float>(y1) - (dy - a < 0 ? r / 2 : 0), dx, dy - a, ds * LATEX_UNIT,
                     r / 2 * LATEX_UNIT);
    }
    // No open rule ends at this point, so the next horizontal or vertical piece must not extend an
    // older one.
    LATEX_moved = true;
}

// Dots every sp units; the fraction of a spacing left over at the end of a segment is
// carried into the next one, so a polyline keeps its spacing across the joints.
void LATEX_dot_line(int x1, int x2, int y1, int y2) {
    // Points to device units: a spacing of 3pt is about 12.45 units.
    double sp = LATEX_dotspace / LATEX_UNIT;
    // A full step owed makes start below 0, which puts the first dot on the start point itself.
    if (LATEX_moved) LATEX_left = 1;
    double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0) {
        if (LATEX_moved) std::fprintf(outfile, "\\put(%d,%d){%s}\n", x1, y1, LATEX_DOT);
    } else {
        // One spacing along the line, split by the slope: dx 30 and dy 40 at 12.45 units give
        // steps of 7.47 and 9.96.
        double xinc, yinc;
        if (dx == 0) {
            xinc = 0;
            yinc = dy > 0 ? sp : -sp;
        } else {
            double s = dy / dx;
            xinc = sp / std::sqrt(s * s + 1);
            if (dx < 0) xinc = -xinc;
            yinc = s * xinc;
        }
        double start = 1 - LATEX_left;  // in steps from (x1, y1)
        // The comparison follows the direction of each axis; an axis without movement compares
        // equal and passes.
        auto inside = [&](double x, double y) {
            bool in_x = xinc >= 0 ? x <= x2 : x >= x2;
            bool in_y = yinc >= 0 ? y <= y2 : y >= y2;
            return in_x && in_y;
        };
        // Positions from the step count, not by accumulation, so rounding cannot stall.
        unsigned count = 0;
        double lastx = 0, lasty = 0;
        for (;;) {
            double k = start + count;
            double x = x1 + k * xinc, y = y1 + k * yinc;
            if (!inside(x, y)) break;
            lastx = x;
            lasty = y;
            count++;
        }
        double firstx = x1 + start * xinc, firsty = y1 + start * yinc;
        if (count == 1)
            std::fprintf(outfile, "\\put(%.2f,%.2f){%s}\n", lastx, lasty, LATEX_DOT);
        else
            std::fprintf(outfile, "\\multiput(%.2f,%.2f)(%.3f,%.3f){%u}{%s}\n", firstx, firsty,
                         xinc, yinc, count, LATEX_DOT);
        // With dots placed, the remainder runs from the last dot to the end; without one, this
        // segment's length is added to the earlier remainder. A horizontal line of 30 units at
        // 12.45 has dots at 0, 12.45 and 24.9, leaving 0.41, so the next segment's first dot comes
        // 0.59 of a step in.
        double left;
        if (count > 0)
            left = dx == 0 ? (y2 - lasty) / yinc : (x2 - lastx) / xinc;
        else
            left = LATEX_left + (dx == 0 ? dy / yinc : dx / xinc);
        LATEX_left = static_cast<float>(left);
    }
    LATEX_needsdot = LATEX_left > 0;
    LATEX_moved = false;
}

// A moveto is needed just at the start of a line, as each lineto goes on from the last point. A
// line of no length after a move leaves the moveto alone.
void EMTEX_solid_line(int x1, int x2, int y1, int y2) {
    if (LATEX_moved) std::fprintf(outfile, "\\put(%d,%d){\\special{em:moveto}}\n", x1, y1);
    if (x1 != x2 || y1 != y2) std::fprintf(outfile, "\\put(%d,%d){\\special{em:lineto}}\n", x2, y2);
    LATEX_posx = x2;
    LATEX_posy = y2;
    LATEX_moved = false;
}

// A path stays open on its output line while vectors arrive. Functions that write something else
// into the picture call this first, so their text does not land among the path's points.
void EEPIC_endline() {
    if (EEPIC_inline) std::fputc('\n', outfile);
    EEPIC_inline = false;
}

// \newsavebox fails on a name already defined, so the \ifx test lets several of these pictures
// share one LaTeX document.
void LATEX_preamble(const char *first_line) {
    std::fputs(first_line, outfile);
    std::fputc('\n', outfile);
    std::fprintf(outfile, "\\setlength{\\unitlength}{%fpt}\n", LATEX_UNIT);
    std::fputs("\\ifx\\plotpoint\\undefined\\newsavebox{\\plotpoint}\\fi\n", outfile);
    tex_symbol_fallback();
}

// The picture's \sbox ends with its environment, and the box in force is the preamble's
// again; forget a thickness that differs from it so the next picture writes its own.
void LATEX_end_picture_state() {
    // After a picture that ends on a 0.5pt type the size is forgotten; after one that ends at 1pt
    // it is kept, and a 1pt type at the start of the next picture writes no \sbox.
    if (LATEX_size != LATEX_PREAMBLE_SIZE) LATEX_size = 0;
}

// Sloped arrow shafts: latex and emtex draw them with rules, eepic as a path.
void rule_shaft(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey) {
    // Selects the solid 1pt type and sets LATEX_moved, so the shaft begins a fresh rule or, for
    // emtex, its own moveto.
    LATEX_linetype(0);
    if (emtex)
        EMTEX_solid_line(static_cast<int>(sx), static_cast<int>(ex), static_cast<int>(sy),
                         static_cast<int>(ey));
    else
        LATEX_solid_line(static_cast<int>(sx), static_cast<int>(ex), static_cast<int>(sy),
                         static_cast<int>(ey));
}

// Drawn in the eepic line type in force, and closed at once so that what follows the shaft is
// outside the path.
void eepic_shaft(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey) {
    EEPIC_move(sx, sy);
    EEPIC_vector(ex, ey);
    EEPIC_endline();
}

// \makebox centres its text when no position is given, hence the empty string for mode 1.
const char *justify_option(int mode) {
    switch (mode) {
    case 0: return "[l]";
    case 1: return "";
    default: return "[r]";
    }
}

}  // namespace

// ---- latex and emtex ----

void LATEX_options() {
    LATEX_write_options();  // stands if an option below fails
    // Options are read into copies and stored after the last check, so an error leaves the font
    // and size in use unchanged.
    std::string font = LATEX_font;
    int size = LATEX_fontsize;
    bool set_default = false, set_size = false;
    // The font word comes before the size and either may be missing; "default 12" gives roman at
    // 12 points.
    if (!END_OF_COMMAND()) {
        if (almost_equals(c_token, "c$ourier")) {
            font = "cmtt";
            c_token++;
        } else if (almost_equals(c_token, "r$oman")) {
            font = "cmr";
            c_token++;
        } else if (almost_equals(c_token, "d$efault")) {
            font = "cmr";
            size = 10;
            set_default = true;
            c_token++;
        }
    }
    if (!END_OF_COMMAND()) {
        int size_token = c_token;
        // The fraction is dropped before the tests, so 12.7 becomes 12, while 0.5 becomes 0 and is
        // ignored.
        double d = std::trunc(real_expression());
        if (d > LATEX_FONTSIZE_MAX)
            int_error(strprintf("font size must be at most %d points", LATEX_FONTSIZE_MAX),
                      size_token);
        // Non-positive sizes (and NaN) are ignored.
        if (d >= 1) {
            size = static_cast<int>(d);
            set_size = true;
        }
        // The option text ends in "point"; accept it back.
        if (!END_OF_COMMAND() && almost_equals(c_token, "p$oint")) c_token++;
    }
    LATEX_font = font;
    LATEX_fontsize = size;
    // Done before the size step, so a size given after "default" decides the character cell.
    if (set_default) {
        current_term().v_char = LATEX_VCHAR;
        current_term().h_char = LATEX_HCHAR;
    }
    if (set_size) {
        current_term().v_char = static_cast<unsigned>(size);
        current_term().h_char = static_cast<unsigned>(size);
    }
    LATEX_write_options();
}

// Each output gets its own dot box in the preamble, whatever an earlier output left.
void LATEX_init() {
    emtex = false;
    LATEX_posx = LATEX_posy = 0;
    LATEX_preamble("% TRELVIX: LaTeX picture");
    // Zero differs from each table entry, which makes LATEX_linetype write the 1pt box into the
    // preamble.
    LATEX_size = 0;
    LATEX_linetype(-1);
    // Cleared again so that the first line type set in the picture writes its box too, even at
    // 1pt.
    LATEX_size = 0;
}

void EMTEX_init() {
    // Set ahead of LATEX_linetype, which then writes the em:linewidth special along with the box.
    emtex = true;
    LATEX_posx = LATEX_posy = 0;
    LATEX_preamble("% TRELVIX: LaTeX picture with emtex specials");
    LATEX_size = 0;
    LATEX_linetype(-1);
}

int LATEX_scale(double xs, double ys) {
    // These become the size that LATEX_graphics and EEPIC_graphics write after \begin{picture}.
    current_term().xmax = tex_scaled_size(LATEX_XMAX, xs, LATEX_COORD_MAX);
    current_term().ymax = tex_scaled_size(LATEX_YMAX, ys, LATEX_COORD_MAX);
    return 1;
}

void LATEX_graphics() {
    std::fprintf(outfile, "\\begin{picture}(%u,%u)(0,0)\n", current_term().xmax,
                 current_term().ymax);
    std::fprintf(outfile, "\\font\\trelvix=%s10 at %dpt\n", LATEX_font.c_str(), LATEX_fontsize);
    std::fputs("\\trelvix\n", outfile);
}

void LATEX_text() {
    // Both flushes must precede \end{picture}, and the dot must precede the pen reset because it
    // is written at the old position.
    LATEX_flush_rule();
    LATEX_flushdot();
    std::fputs("\\end{picture}\n", outfile);
    LATEX_posx = LATEX_posy = 0;
    LATEX_moved = true;
    LATEX_end_picture_state();
}

// The owed dot is paid here too, so that it never lands in the next picture.
void EMTEX_text() {
    // emtex lines bypass LATEX_rule, so there is no open rule to write here.
    LATEX_flushdot();
    std::fputs("\\end{picture}\n", outfile);
    LATEX_moved = true;
    LATEX_end_picture_state();
}

void LATEX_reset() {
    LATEX_posx = LATEX_posy = 0;
    LATEX_moved = true;
    term_init = false;
}

void EMTEX_reset() {
    emtex = false;
    LATEX_posx = LATEX_posy = 0;
    LATEX_moved = true;
    term_init = false;
}

void LATEX_linetype(int t) {
    // Types past the table wrap round: 6 is drawn as 0 and 7 as 1.
    if (t > 5) t %= 6;
    int index = t < 0 ? 0 : t;
    // Whatever is still owed is written in the old thickness, before the box and LATEX_dotsize
    // change.
    if (!emtex) LATEX_flush_rule();
    LATEX_flushdot();
    const latex_line &l = LATEX_lines[index];
    // Types 3 to 5 share 0.5pt, so a change among them writes no new box. The percent sign ending
    // the written line keeps TeX from reading a space there.
    if (l.size != LATEX_size) {
        std::fprintf(outfile, "\\sbox{\\plotpoint}{\\rule[%.3fpt]{%.3fpt}{%.3fpt}}%%\n",
                     -l.size / 2, l.size, l.size);
        if (emtex) std::fprintf(outfile, "\\special{em:linewidth %.1fpt}%%\n", l.size);
    }
    LATEX_size = l.size;
    LATEX_dotsize = static_cast<float>(l.size / LATEX_UNIT);
    LATEX_dotspace = t < 0 ? 0 : l.dotspace;
    LATEX_moved = true;
}

// An open rule is left pending; with LATEX_moved set, the next rule cannot extend it and writes it
// out first.
void LATEX_move(unsigned int x, unsigned int y) {
    LATEX_flushdot();
    LATEX_posx = static_cast<int>(coord(x));
    LATEX_posy = static_cast<int>(coord(y));
    LATEX_moved = true;
}

void LATEX_vector(unsigned int x, unsigned int y) {
    int cx = static_cast<int>(coord(x)), cy = static_cast<int>(coord(y));
    if (LATEX_dotspace == 0) {
        if (emtex)
            EMTEX_solid_line(LATEX_posx, cx, LATEX_posy, cy);
        else
            LATEX_solid_line(LATEX_posx, cx, LATEX_posy, cy);
    } else {
        LATEX_dot_line(LATEX_posx, cx, LATEX_posy, cy);
    }
    LATEX_posx = cx;
    LATEX_posy = cy;
}

void LATEX_point(unsigned int x, unsigned int y, int number) {
    LATEX_move(x, y);
    // Symbols repeat every 12 numbers, so 13 draws the plus sign of number 1.
    const char *symbol = number < 0 ? "\\rule{1pt}{1pt}" : LATEX_points[number % LATEX_POINT_TYPES];
    std::fprintf(outfile, "\\put(%d,%d){%s}\n", LATEX_posx, LATEX_posy, symbol);
}

void LATEX_put_text(unsigned int x, unsigned int y, const char *str) {
    if (str == nullptr || *str == '\0') return;
    std::string s = latex_label_text(str);
    // Two backslashes in the raw string are a LaTeX line break, which \makebox alone does not
    // carry out, so such labels are wrapped in \shortstack.
    const char *form = std::string(str).find("\\\\") != std::string::npos
                           ? "{\\makebox(0,0)%s{\\shortstack{%s}}}\n"
                           : "{\\makebox(0,0)%s{%s}}\n";
    std::fprintf(outfile, "\\put(%u,%u)", coord(x), coord(y));
    // LaTeX cannot turn text: a text meant to run upwards from its place starts there, as
    // eepic sets it, instead of being centred across the picture's left edge.
    const char *option = latex_angle == 0     ? justify_option(latex_justify)
                         : latex_justify == 0 ? "[lb]"
                         : latex_justify == 1 ? "[l]"
                                              : "[lt]";
    std::fprintf(outfile, form, option, s.c_str());
}

// Any angle but 0 selects the upward placement in LATEX_put_text; the letters themselves stay
// level.
int LATEX_text_angle(int angle) {
    latex_angle = angle;
    return 1;
}

int LATEX_justify_text(int mode) {
    latex_justify = mode;
    return 1;
}

void LATEX_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    LATEX_flushdot();  // the pen leaves its position
    // The shaft's 1 pt rules would cover a head of no length.
    best_latex_arrow(coord(sx), coord(sy), coord(ex), coord(ey), head, rule_shaft, 20);
    LATEX_posx = static_cast<int>(coord(ex));
    LATEX_posy = static_cast<int>(coord(ey));
    // The next line never continues the arrow's rule.
    LATEX_moved = true;
}

// ---- eepic ----

void EEPIC_init() {
    EEPIC_posx = EEPIC_posy = 0;
    // Through EEPIC_endline this also closes a path that an earlier output left open.
    EEPIC_linetype(-1);
    std::fputs("% TRELVIX: LaTeX picture using EEPIC macros\n", outfile);
    std::fprintf(outfile, "\\setlength{\\unitlength}{%fpt}\n", LATEX_UNIT);
    tex_symbol_fallback();
}

int EEPIC_scale(double xs, double ys) { return LATEX_scale(xs, ys); }

void EEPIC_graphics() {
    std::fprintf(outfile, "\\begin{picture}(%u,%u)(0,0)\n", current_term().xmax,
                 current_term().ymax);
    std::fputs("\\tenrm\n", outfile);
}

void EEPIC_text() {
    EEPIC_endline();
    std::fputs("\\end{picture}\n", outfile);
}

void EEPIC_reset() {
    EEPIC_endline();
    EEPIC_posx = EEPIC_posy = 0;
    term_init = false;
}

void EEPIC_linetype(int t) {
    // The open path was begun with the old type's command, so it ends before the type changes.
    EEPIC_endline();
    // 3 becomes 0 and 4 becomes 1, and lower values are held at -2, so EEPIC_type + 2 stays within
    // the five entries of EEPIC_lines.
    if (t > 2) t %= 3;
    if (t < -2) t = -2;
    EEPIC_type = t;
}

void EEPIC_move(unsigned int x, unsigned int y) {
    EEPIC_endline();
    EEPIC_posx = coord(x);
    EEPIC_posy = coord(y);
}

void EEPIC_vector(unsigned int x, unsigned int y) {
    const char *command = EEPIC_lines[EEPIC_type + 2];
    // The first vector after a break writes the command and the start point; later ones just
    // append their end point.
    if (!EEPIC_inline) {
        std::fprintf(outfile, "%s(%u,%u)", command, EEPIC_posx, EEPIC_posy);
        EEPIC_inline = true;
        EEPIC_linecount = 1;
    } else if (EEPIC_linecount >= EEPIC_PATH_POINTS) {
        // A path that holds 50 points, its start and 49 vectors, is split here. The new one
        // repeats the current point, so the line shows no gap.
        std::fprintf(outfile, "\n%s(%u,%u)", command, EEPIC_posx, EEPIC_posy);
        EEPIC_linecount = 1;
    }
    EEPIC_posx = coord(x);
    EEPIC_posy = coord(y);
    out_line().ch('(').num(EEPIC_posx).ch(',').num(EEPIC_posy).ch(')').write(outfile);
    EEPIC_linecount++;
}

void EEPIC_point(unsigned int x, unsigned int y, int number) {
    EEPIC_move(x, y);
    const char *symbol =
        number < 0 ? "\\rule{.1pt}{.1pt}" : EEPIC_points[number % LATEX_POINT_TYPES];
    std::fprintf(outfile, "\\put(%u,%u){%s}\n", EEPIC_posx, EEPIC_posy, symbol);
}

void EEPIC_put_text(unsigned int x, unsigned int y, const char *str) {
    EEPIC_endline();
    // A null string counts as empty; unlike in LATEX_put_text, an empty label still writes its
    // \put.
    std::string s = latex_label_text(str ? str : "");
    std::fprintf(outfile, "\\put(%u,%u)", coord(x), coord(y));
    if (eepic_angle == 0) {
        std::fprintf(outfile, "{\\makebox(0,0)%s{%s}}\n", justify_option(eepic_justify), s.c_str());
    } else {
        // Mode 0 sets the text above the point, 1 centres it in height and the rest hang it below.
        const char *opt = eepic_justify == 0 ? "[lb]" : eepic_justify == 1 ? "[l]" : "[lt]";
        std::fprintf(outfile, "{\\makebox(0,0)%s{\\shortstack{%s}}}\n", opt, s.c_str());
    }
}

int EEPIC_text_angle(int angle) {
    eepic_angle = angle;
    return 1;
}

int EEPIC_justify_text(int mode) {
    eepic_justify = mode;
    return 1;
}

void EEPIC_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    EEPIC_endline();  // the arrow's \put must not land inside an open path
    best_latex_arrow(coord(sx), coord(sy), coord(ex), coord(ey), head, eepic_shaft);
    // The pen is put at the tip, so a vector that follows starts there.
    EEPIC_posx = coord(ex);
    EEPIC_posy = coord(ey);
}
