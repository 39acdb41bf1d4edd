// The "pstricks" driver: a pspicture environment of the PSTricks macros. A curve is one
// \psline of at most 50 further points; a longer one goes on in a new \psline from the
// last point, so no output line grows without bound.
#include "term/pstricks.h"

#include <cstdio>
#include <string>

#include "core/util.h"
#include "term/numtext.h"
#include "term/term.h"
#include "term/texlabel.h"

namespace {

// TeX points per drawing unit; init puts it into \psset, so 1500 units across come to about 361pt.
constexpr double PSTRICKS_unit = 0.2409;
constexpr int PSTRICKS_LINE_POINTS = 50;

// Styles for line types -2 .. 3.
const char *const PSTRICKS_lines[] = {
    "\\psset{linewidth=0.35pt,linestyle=solid}",
    "\\psset{linewidth=0.3pt,linestyle=dotted,dotsep=1pt}",
    "\\psset{linewidth=0.35pt,linestyle=solid}",
    "\\psset{linewidth=0.35pt,linestyle=dashed,dash=5pt 3pt}",
    "\\psset{linewidth=0.35pt,linestyle=dotted,dotsep=3pt}",
    "\\psset{linewidth=0.35pt,linestyle=dashed,dash=10pt 3pt}",
};

// Indexed by point number modulo 12, so number 12 draws the same symbol as 0.
const char *const PSTRICKS_points[] = {
    "\\psset{dotstyle=square, dotangle=45}",
    "\\psset{dotstyle=+, dotangle=0}",
    "\\psset{dotstyle=square, dotangle=0}",
    "\\psset{dotstyle=+, dotangle=45}",
    "\\psset{dotstyle=triangle, dotangle=0}",
    "\\psset{dotstyle=pentagon, dotangle=0}",
    "\\psset{dotstyle=o, dotangle=0}",
    "\\psset{dotstyle=square*, dotangle=45}",
    "\\psset{dotstyle=square*, dotangle=0}",
    "\\psset{dotstyle=triangle*, dotangle=0}",
    "\\psset{dotstyle=pentagon*, dotangle=0}",
    "\\psset{dotstyle=*, dotangle=0}",
};

unsigned int PSTRICKS_posx = 0, PSTRICKS_posy = 0;
// Kept within -2 to 3 by the linetype entry, so adding 2 always gives a valid index into the six
// line styles.
int PSTRICKS_type = 0;
bool PSTRICKS_inline = false;
int PSTRICKS_linecount = 0;
int PSTRICKS_justify = 0;
int PSTRICKS_angle = 0;
// An arrow ended the open line's output line; a following vector starts a new \psline
// instead of leaving bare points where nothing reads them.
bool PSTRICKS_after_arrow = false;

// Does nothing when no line is open, so any entry can call it before writing a command of its own.
void PSTRICKS_endline() {
    if (PSTRICKS_inline) {
        std::fputc('\n', outfile);
        PSTRICKS_inline = false;
    }
    PSTRICKS_after_arrow = false;
}

// Writes the style and the pen position as the first point; the caller must append at least one
// more point. The count starts at 1 to stand for that coming point.
void start_line() {
    std::fprintf(outfile, "%s\\psline(%u,%u)", PSTRICKS_lines[PSTRICKS_type + 2], PSTRICKS_posx,
                 PSTRICKS_posy);
    PSTRICKS_linecount = 1;
}

}  // namespace

void PSTRICKS_init() {
    PSTRICKS_posx = PSTRICKS_posy = 0;
    PSTRICKS_linetype(-1);
    std::fputs("% TRELVIX: LaTeX picture using PSTRICKS macros\n", outfile);
    std::fprintf(outfile, "\\psset{unit=%fpt}\n", PSTRICKS_unit);
    std::fputs("\\psset{arrowsize=3pt 3.2 1.4 .3}\n", outfile);
}

// The sizes stored here are read back as the corner of the pspicture, so scaling has to come
// before graphics.
int PSTRICKS_scale(double xs, double ys) {
    current_term().xmax = texpic_scaled_size(1500, xs);
    current_term().ymax = texpic_scaled_size(900, ys);
    return 1;
}

void PSTRICKS_graphics() {
    std::fprintf(outfile, "\\begin{pspicture}(0,0)(%u,%u)\n", current_term().xmax,
                 current_term().ymax);
    std::fputs("\\tenrm\n", outfile);
    PSTRICKS_inline = false;
    PSTRICKS_after_arrow = false;
}

void PSTRICKS_text() {
    PSTRICKS_endline();
    std::fputs("\\end{pspicture}\n", outfile);
}

void PSTRICKS_reset() {
    PSTRICKS_endline();
    PSTRICKS_posx = PSTRICKS_posy = 0;
    term_init = false;
}

void PSTRICKS_linetype(int lt) {
    // The style is written only when a \psline starts, so an open line must end here or its
    // further points would keep the old style.
    PSTRICKS_endline();
    if (lt < -2) lt = -2;
    // Higher types cycle through 0 to 3 only: 4 becomes 0 and 7 becomes 3, never the special
    // styles -2 and -1.
    PSTRICKS_type = lt <= 3 ? lt : lt % 4;
}

void PSTRICKS_move(unsigned int x, unsigned int y) {
    PSTRICKS_endline();
    PSTRICKS_posx = x;
    PSTRICKS_posy = y;
}

void PSTRICKS_vector(unsigned int x, unsigned int y) {
    if (!PSTRICKS_inline) {
        PSTRICKS_inline = true;
        start_line();
    } else if (PSTRICKS_after_arrow) {
        PSTRICKS_after_arrow = false;
        // No newline is needed first, as the arrow already wrote one; the new line starts at the
        // arrow's tip.
        start_line();
    } else if (PSTRICKS_linecount++ >= PSTRICKS_LINE_POINTS) {
        std::fputc('\n', outfile);
        start_line();
    }
    out_line().ch('(').num(x).ch(',').num(y).ch(')').write(outfile);
    PSTRICKS_posx = x;
    PSTRICKS_posy = y;
}

void PSTRICKS_point(unsigned int x, unsigned int y, int number) {
    PSTRICKS_move(x, y);
    // Negative numbers draw a tiny disk, which also keeps the modulo below from giving a negative
    // index.
    if (number < 0)
        std::fprintf(outfile, "\\qdisk(%u,%u){%fpt}", x, y, 0.25);
    else
        std::fprintf(outfile, "%s\\psdots(%u,%u)", PSTRICKS_points[number % 12], x, y);
    std::fputc('\n', outfile);
}

void PSTRICKS_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    // The bracketed option makes this one line solid without changing the style set for the
    // curves.
    std::fprintf(outfile, "\\psline[linestyle=solid]%s(%u,%u)(%u,%u)\n", head ? "{->}" : "", sx, sy,
                 ex, ey);
    PSTRICKS_posx = ex;
    PSTRICKS_posy = ey;
    // With no line open the flag is not needed, since the next vector starts a \psline anyway.
    if (PSTRICKS_inline) PSTRICKS_after_arrow = true;
}

void PSTRICKS_put_text(unsigned int x, unsigned int y, const char *str) {
    PSTRICKS_endline();
    std::fputs("\\rput", outfile);
    // Mode 1 writes no reference point, which leaves \rput to centre the text.
    if (PSTRICKS_justify == 0)
        std::fputs("[l]", outfile);
    else if (PSTRICKS_justify == 2)
        std::fputs("[r]", outfile);
    // Any angle other than 0 gives the same quarter turn to the left; its size is ignored.
    if (PSTRICKS_angle != 0) std::fputs("{L}", outfile);
    std::string text = tex_safe_text(str);
    std::fprintf(outfile, "(%u,%u){%s}\n", x, y, text.c_str());
}

int PSTRICKS_text_angle(int angle) {
    PSTRICKS_angle = angle;
    return 1;
}

int PSTRICKS_justify_text(int mode) {
    PSTRICKS_justify = mode;
    return 1;
}
