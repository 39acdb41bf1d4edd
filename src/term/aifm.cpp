// The "aifm" driver: an Adobe Illustrator 3 document, one group ("u" ... "U") per picture.
// Device units are tenths of a point; paths are stroked when the next one starts.
#include "term/aifm.h"
#include "term/post.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/settings.h"
#include "core/util.h"
#include "expr/eval.h"
#include "term/numtext.h"
#include "term/term.h"

namespace {

constexpr int AI_FONTSIZE_DEFAULT = 14;
// Larger sizes make one character taller than the page; 10 x size must also fit the row.
constexpr int AI_FONTSIZE_MAX = 1000;
constexpr int AI_PATH_LIMIT = 400;  // points per path before it is stroked and restarted
const char *const AI_FONT_DEFAULT = "Times-Roman";

std::string ai_font = AI_FONT_DEFAULT;
int ai_fontsize = AI_FONTSIZE_DEFAULT;
bool ai_color = false;
bool ai_stroke = false;
int ai_page = 0;
int ai_path_count = 0;
int ai_ang = 0;
int ai_justify = 0;
// The dash last set in monochrome, null while lines are solid.
const char *ai_dash = nullptr;
// Not part of the format: a picture end without its start would unbalance the groups, and
// a line piece needs a current point, so both are tracked.
bool ai_in_picture = false;
unsigned ai_pen_x = 0, ai_pen_y = 0;

void AI_write_options() {
    term_options =
        strprintf("%s \"%s\" %d", ai_color ? "color" : "monochrome", ai_font.c_str(), ai_fontsize);
}

void AI_stroke_path() {
    if (ai_stroke) std::fputs("S\n", outfile);
    ai_stroke = false;
}

struct ai_line_style {
    double width;
    const char *colour, *dash;
};
// Line types -2 to 8.
const ai_line_style ai_styles[] = {
    {1.0, "0 0 0 1 K", "[] 0 d"},
    {0.25, "0 0 0 1 K", "[1 2] 0 d"},
    {0.5, "1 0 1 0 K", "[] 0 d"},
    {0.5, "1 1 0 0 K", "[4 2] 0 d"},
    {0.5, "0 1 1 0 K", "[2 3] 0 d"},
    {0.5, "0 1 0 0 K", "[1 1.5] 0 d"},
    {0.5, "1 0 0 0 K", "[5 2 1 2] 0 d"},
    {0.5, "0 0 1 0 K", "[4 3 1 3] 0 d"},
    {0.5, "0 0 0 1 K", "[2 2 2 4] 0 d"},
    {0.5, "0 0.7 1 0 K", "[2 2 2 2 2 4] 0 d"},
    {0.5, "0.5 0.5 0.5 0 K", "[2 2 2 2 2 2 2 4] 0 d"},
};

}  // namespace

void AI_options() {
    // The unchanged settings' text stands if an option below fails.
    AI_write_options();
    bool color = ai_color, set_default = false, set_size = false;
    std::string font = ai_font;
    int fontsize = ai_fontsize;

    if (!END_OF_COMMAND() && almost_equals(c_token, "d$efault")) {
        color = false;
        font = AI_FONT_DEFAULT;
        fontsize = AI_FONTSIZE_DEFAULT;
        set_default = true;
        c_token++;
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
    if (!END_OF_COMMAND() && isstring(c_token)) {
        char name[NAME_LIMIT + 1];
        quote_str(name, c_token);
        if (!ps_valid_font_name(name))
            int_error("font name may hold only letters, digits and \"-_.+\"", c_token);
        font = name;
        c_token++;
    }
    if (!END_OF_COMMAND()) {
        int size_token = c_token;
        double d = std::trunc(real_expression());
        if (d > AI_FONTSIZE_MAX)
            int_error(strprintf("font size must be at most %d points", AI_FONTSIZE_MAX),
                      size_token);
        // Non-positive sizes (and NaN) are ignored.
        if (d >= 1) {
            fontsize = static_cast<int>(d);
            set_size = true;
        }
    }
    if (!END_OF_COMMAND())
        int_error(
            "expecting 'default', then 'monochrome' or 'color', then a font name, then a font size",
            c_token);

    ai_color = color;
    ai_font = font;
    ai_fontsize = fontsize;
    // The character sizes follow the font size, so that the saved options give them back.
    if (set_default || set_size) {
        current_term().v_char = static_cast<unsigned>(10 * fontsize);
        current_term().h_char = static_cast<unsigned>(6 * fontsize);
    }
    AI_write_options();
}

void AI_init() {
    ai_page = 0;
    ai_in_picture = false;
    ai_stroke = false;
    std::fputs("%!PS-Adobe-2.0 EPSF-1.2\n", outfile);
    // The box is what is drawn: the picture from the origin, plus the reach of the x label's
    // descenders (a quarter of the font size) and half the border's width below and left of
    // it; the same margin above and right.
    const term_entry &t = current_term();
    const double margin = std::ceil(ai_fontsize * 0.25 + 0.5);
    std::fprintf(outfile, "%%%%BoundingBox: %.0f %.0f %.0f %.0f\n", -margin, -margin,
                 std::ceil(t.xmax * xsize / 10.0) + margin,
                 std::ceil(t.ymax * ysize / 10.0) + margin);
    std::fputs("%%Template:\n", outfile);
    std::fputs("%%EndComments\n", outfile);
    std::fputs("%%EndProlog\n", outfile);
}

void AI_graphics() {
    // A picture begun inside another (never by the renderers) closes the first one.
    if (ai_in_picture) AI_text();
    ai_page++;
    std::fputs("0 G\n1 j\n1 J\nu\n", outfile);
    ai_path_count = 0;
    ai_stroke = false;
    ai_in_picture = true;
    ai_dash = nullptr;
}

void AI_text() {
    if (!ai_in_picture) return;
    AI_stroke_path();
    std::fputs("U\n", outfile);
    ai_path_count = 0;
    ai_in_picture = false;
}

void AI_reset() {
    AI_text();
    std::fputs("%%Trailer\n", outfile);
    term_init = false;
}

void AI_linetype(int linetype) {
    AI_stroke_path();
    if (linetype >= -2 && linetype <= 8) {
        const ai_line_style &s = ai_styles[linetype + 2];
        // Line type 4 has always written its width with six decimals.
        std::fprintf(outfile, linetype == 4 ? "%f w\n" : "%.2f w\n", s.width);
        std::fprintf(outfile, "%s\n", ai_color ? s.colour : s.dash);
        if (!ai_color) ai_dash = s.dash;
    }
    ai_path_count = 0;
}

void AI_move(unsigned int x, unsigned int y) {
    AI_stroke_path();
    out_line().fixed(x / 10.0, 2).ch(' ').fixed(y / 10.0, 2).text(" m\n").write(outfile);
    ai_path_count++;
    ai_stroke = true;
    ai_pen_x = x;
    ai_pen_y = y;
}

void AI_vector(unsigned int x, unsigned int y) {
    // A line piece after a stroke has no current point; start it where the pen was.
    if (!ai_stroke) AI_move(ai_pen_x, ai_pen_y);
    out_line().fixed(x / 10.0, 2).ch(' ').fixed(y / 10.0, 2).text(" l\n").write(outfile);
    ai_path_count++;
    ai_stroke = true;
    ai_pen_x = x;
    ai_pen_y = y;
    if (ai_path_count >= AI_PATH_LIMIT) {
        out_line()
            .text("S\n")
            .fixed(x / 10.0, 2)
            .ch(' ')
            .fixed(y / 10.0, 2)
            .text(" m\n")
            .write(outfile);
        ai_path_count = 0;
    }
}

void AI_put_text(unsigned int x, unsigned int y, const char *str) {
    AI_stroke_path();
    std::fprintf(outfile, "/_%s %d 0 0 %d z\n", ai_font.c_str(), ai_fontsize,
                 ai_justify == 0 ? 0 : (ai_justify == 1 ? 1 : 2));
    double shift = ai_fontsize / 3.0;
    if (ai_ang != 0)
        std::fprintf(outfile, "[ 0 1 -1 0 %.2f %.2f] e\n", x / 10.0 - shift, y / 10.0);
    else
        std::fprintf(outfile, "[ 1 0 0 1 %.2f %.2f] e\n", x / 10.0, y / 10.0 - shift);
    std::fputc('(', outfile);
    PS_write_string(str ? str : "");
    std::fputs(") t\nT\n", outfile);
    ai_path_count = 0;
}

// Symbols are drawn solid, whatever the curve's dash.
void AI_point(unsigned int x, unsigned int y, int number) {
    const char *dash = ai_dash;
    if (dash == nullptr || std::string(dash) == "[] 0 d") {
        do_point(x, y, number);
        return;
    }
    AI_stroke_path();
    std::fputs("[] 0 d\n", outfile);
    do_point(x, y, number);
    AI_stroke_path();
    std::fprintf(outfile, "%s\n", dash);
}

int AI_text_angle(int ang) {
    ai_ang = ang;
    return 1;
}

int AI_justify_text(int mode) {
    ai_justify = mode;
    return 1;
}
