// The "gpic" driver: input for groff's pic preprocessor. Every picture is one .PS/.PE
// block with the origin in the pic variables x and y, so that a user can move the picture
// by editing one line; coordinates are written in inches relative to them.
#include "term/gpic.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/utf8.h"
#include "core/util.h"
#include "core/value.h"
#include "expr/eval.h"
#include "term/numtext.h"
#include "term/term.h"
#include "term/texlabel.h"

namespace {

constexpr double GPIC_DOTS_PER_INCH = 300.0;
// An origin beyond this many inches is no picture that groff can place.
constexpr double GPIC_ORIGIN_LIMIT = 1e6;

// Attributes for line types -2 .. 3.
const char *const GPIC_lines[] = {"thickness 1.0", "", "", "dotted", "dashed 0.05", "dashed 0.075"};

float GPIC_x = 0, GPIC_y = 0;
int GPIC_ltype = 0;
int GPIC_linecount = 0;
int GPIC_justify = 0;
// Kept so that a vector with no line open (after an arrow or a text) can begin one there.
unsigned int GPIC_posx = 0, GPIC_posy = 0;

double inches(unsigned int v) { return v / GPIC_DOTS_PER_INCH; }

void GPIC_close_line() {
    if (GPIC_linecount > 0) {
        std::fputs("; reset linewid\n", outfile);
        GPIC_linecount = 0;
    }
}

void write_options() { term_options = strprintf("Origin is at (%f,%f)", GPIC_x, GPIC_y); }

// One origin coordinate; the token it started at is kept for the error report.
double origin_value() {
    int at = c_token;
    double d = real_expression();
    if (!std::isfinite(d) || std::fabs(d) > GPIC_ORIGIN_LIMIT) {
        write_options();
        int_error(strprintf("origin coordinates must lie within %g inches", GPIC_ORIGIN_LIMIT), at);
    }
    return d;
}

void expect(const char *word) {
    if (!equals(c_token, word)) {
        write_options();
        int_error(strprintf("expecting '%s' in 'Origin is at (x,y)'", word), c_token);
    }
    c_token++;
}

}  // namespace

std::string gpic_safe_text(const char *str) {
    std::string out;
    if (str == nullptr) return out;
    for (size_t i = 0; str[i] != '\0';) {
        unsigned char c = static_cast<unsigned char>(str[i]);
        if (c < 128) {
            if (c < 32 || c == 127)
                out += ' ';
            else if (c == '"')
                out += "\\(dq";
            else if (c == '\\')
                out += "\\(rs";
            else
                out += static_cast<char>(c);
            i++;
            continue;
        }
        int len;
        long cp = utf8_decode(str + i, &len);
        i += static_cast<size_t>(len);
        if (cp == 0xA0)
            out += ' ';
        else if (cp == 0xAD)
            out += '-';  // groff's fonts have no soft hyphen glyph
        else if (cp > 0xA0 && cp <= 0xFF)
            out += strprintf("\\[u%04lX]", static_cast<unsigned long>(cp));
        else
            out += '?';
    }
    return out;
}

void GPIC_options() {
    write_options();  // stands if an expression below fails
    double x = 0, y = 0;
    // The form that term_options shows, so that a saved terminal line reads back.
    if (equals(c_token, "Origin") && equals(c_token + 1, "is") && equals(c_token + 2, "at")) {
        c_token += 3;
        expect("(");
        x = origin_value();
        expect(",");
        y = origin_value();
        expect(")");
    }
    while (!END_OF_COMMAND()) {
        double a = origin_value();
        if (END_OF_COMMAND()) break;  // a single value is read and dropped
        double b = origin_value();
        x = a;
        y = b;
    }
    GPIC_x = static_cast<float>(x);
    GPIC_y = static_cast<float>(y);
    write_options();
}

void GPIC_init() {
    GPIC_linetype(-1);
    std::fputs(".\\\"TRELVIX: GROFF picture using the gpic preprocessor\n", outfile);
}

int GPIC_scale(double xs, double ys) {
    current_term().xmax = texpic_scaled_size(1500, xs);
    current_term().ymax = texpic_scaled_size(900, ys);
    return 1;
}

void GPIC_graphics() {
    std::fprintf(outfile, ".PS %f %f\n", inches(current_term().xmax), inches(current_term().ymax));
    std::fprintf(outfile, "x=%f; y=%f\n", GPIC_x, GPIC_y);
    GPIC_linecount = 0;
    GPIC_posx = GPIC_posy = 0;
}

void GPIC_text() {
    GPIC_close_line();
    std::fputs(".PE\n", outfile);
}

void GPIC_reset() {
    std::fflush(outfile);
    term_init = false;
}

void GPIC_linetype(int lt) {
    if (lt < -2) lt = -2;
    GPIC_ltype = lt <= 3 ? lt : lt % 4;
}

void GPIC_move(unsigned int x, unsigned int y) {
    GPIC_close_line();
    out_line()
        .text("move to (x+")
        .fixed(inches(x), 6)
        .text(",y+")
        .fixed(inches(y), 6)
        .text(")\n")
        .write(outfile);
    GPIC_linecount = 1;
    GPIC_posx = x;
    GPIC_posy = y;
}

void GPIC_vector(unsigned int x, unsigned int y) {
    // A continuation with no line begun would be a pic syntax error.
    if (GPIC_linecount == 0) GPIC_move(GPIC_posx, GPIC_posy);
    if (GPIC_linecount == 1)
        std::fprintf(outfile, "line %s to (x+%f,y+%f)", GPIC_lines[GPIC_ltype + 2], inches(x),
                     inches(y));
    else
        out_line()
            .text(" \\\n   then to (x+")
            .fixed(inches(x), 6)
            .text(",y+")
            .fixed(inches(y), 6)
            .ch(')')
            .write(outfile);
    if (GPIC_linecount < 2) GPIC_linecount++;  // only 0, 1 and "segments written" matter
    GPIC_posx = x;
    GPIC_posy = y;
}

void GPIC_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    GPIC_close_line();
    if (head)
        std::fprintf(outfile, "arrowhead=7; arrow from x+%f,y+%f to x+%f,y+%f\n", inches(sx),
                     inches(sy), inches(ex), inches(ey));
    else
        std::fprintf(outfile, "line from x+%f,y+%f to x+%f,y+%f\n", inches(sx), inches(sy),
                     inches(ex), inches(ey));
    GPIC_posx = ex;
    GPIC_posy = ey;
}

void GPIC_put_text(unsigned int x, unsigned int y, const char *str) {
    GPIC_close_line();
    std::string text = gpic_safe_text(str);
    std::fprintf(outfile, "\"%s\" ", text.c_str());
    if (GPIC_justify == 0)
        std::fputs("ljust ", outfile);
    else if (GPIC_justify == 1)
        std::fputs(" ", outfile);
    else
        std::fputs("rjust ", outfile);
    std::fprintf(outfile, "at x+%f,y+%f\n", inches(x), inches(y));
}

int GPIC_text_angle(int) {
    GPIC_close_line();
    return 0;
}

int GPIC_justify_text(int mode) {
    GPIC_justify = mode;
    return 1;
}
