// The "texdraw" driver: a texdraw environment for LaTeX. Paths are written with the \path
// and \cpath macros that the picture header defines, so that a long curve continues over
// several output lines without repeating its points.
#include "term/texdraw.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/util.h"
#include "term/numtext.h"
#include "term/term.h"
#include "term/texlabel.h"

namespace {

constexpr int TEXDRAW_ROW_MAXTYPE = 2;
constexpr double TEXDRAW_scalefactor = 0.2409;
// Widths for line types -2 .. 2.
constexpr int TEXDRAW_lines[] = {4, 3, 3, 4, 6};
constexpr int TEXDRAW_PATH_POINTS = 5;

// The open circles take their radius with "r:", as the filled ones do; "f:" is the fill's
// grey level, 0 black, and \lcir does not accept it.
const char *const TEXDRAW_points[] = {
    "\\rmove(0 4)\\htext{$\\Diamond$}",
    "\\htext{$+$}",
    "\\rmove(0 4)\\htext{$\\Box$}",
    "\\htext{$\\times$}",
    "\\htext{$\\triangle$}",
    "\\htext{$\\star$}",
    "\\lcir r:9",
    "\\lcir r:12",
    "\\lcir r:16",
    "\\fcir f:0 r:9",
    "\\fcir f:0 r:12",
    "\\fcir f:0 r:16",
};

unsigned int TEXDRAW_posx = 0, TEXDRAW_posy = 0;
int TEXDRAW_type = 0;
int TEXDRAW_last_type = 0;
bool TEXDRAW_inline = false;
int TEXDRAW_linecount = 0;
int TEXDRAW_justify = 0;
int TEXDRAW_last_justify = 0;
int TEXDRAW_angle = 0;
// An arrow was written on the open path's line; a following vector must not append bare
// points after it, where the macros no longer read them.
bool TEXDRAW_after_arrow = false;

void TEXDRAW_endline() {
    if (TEXDRAW_inline) {
        std::fputc('\n', outfile);
        TEXDRAW_inline = false;
    }
    TEXDRAW_after_arrow = false;
}

int width_of(int type) { return TEXDRAW_lines[type + 2]; }

}  // namespace

void TEXDRAW_init() {
    TEXDRAW_posx = TEXDRAW_posy = 0;
    TEXDRAW_linetype(-1);
    std::fputs("% TRELVIX: LaTeX using TEXDRAW macros\n", outfile);
    tex_symbol_fallback();
}

void TEXDRAW_graphics() {
    static const char *const header[] = {
        "\\begin{texdraw}",
        "\\normalsize",
        "\\ifx\\pathDEFINED\\relax\\else\\let\\pathDEFINED\\relax",
        " \\def\\QtGfr{\\ifx (\\TGre \\let\\YhetT\\cpath\\else\\let\\YhetT\\relax\\fi\\YhetT}",
        " \\def\\path (#1 #2){\\move (#1 #2)\\futurelet\\TGre\\QtGfr}",
        " \\def\\cpath (#1 #2){\\lvec (#1 #2)\\futurelet\\TGre\\QtGfr}",
        "\\fi",
        "\\drawdim pt",
    };
    for (const char *line : header) {
        std::fputs(line, outfile);
        std::fputc('\n', outfile);
    }
    std::fprintf(outfile, "\\setunitscale %2.2f\n", TEXDRAW_scalefactor);
    std::fprintf(outfile, "\\linewd %d\n", width_of(0));
    std::fputs("\\textref h:L v:C\n", outfile);
    TEXDRAW_type = TEXDRAW_last_type = 0;
    TEXDRAW_last_justify = 0;
    TEXDRAW_inline = false;
    TEXDRAW_after_arrow = false;
}

int TEXDRAW_scale(double xs, double ys) {
    current_term().xmax = texpic_scaled_size(1500, xs);
    current_term().ymax = texpic_scaled_size(900, ys);
    return 1;
}

void TEXDRAW_text() {
    TEXDRAW_endline();
    std::fputs("\\end{texdraw}\n", outfile);
}

void TEXDRAW_reset() {
    TEXDRAW_endline();
    TEXDRAW_posx = TEXDRAW_posy = 0;
    term_init = false;
}

void TEXDRAW_linetype(int lt) {
    TEXDRAW_endline();
    if (lt < -2) lt = -2;  // below the border type nothing is defined
    TEXDRAW_type = lt <= TEXDRAW_ROW_MAXTYPE ? lt : lt % 3;
}

void TEXDRAW_move(unsigned int x, unsigned int y) {
    TEXDRAW_endline();
    TEXDRAW_posx = x;
    TEXDRAW_posy = y;
}

void TEXDRAW_vector(unsigned int x, unsigned int y) {
    if (TEXDRAW_inline && TEXDRAW_after_arrow) TEXDRAW_endline();
    if (!TEXDRAW_inline) {
        TEXDRAW_inline = true;
        if (TEXDRAW_type != TEXDRAW_last_type) {
            if (width_of(TEXDRAW_type) != width_of(TEXDRAW_last_type))
                std::fprintf(outfile, "\\linewd %d\n", width_of(TEXDRAW_type));
            TEXDRAW_last_type = TEXDRAW_type;
        }
        std::fprintf(outfile, "\\path (%u %u)", TEXDRAW_posx, TEXDRAW_posy);
        TEXDRAW_linecount = 1;
    } else {
        if (TEXDRAW_linecount++ >= TEXDRAW_PATH_POINTS) {
            std::fputs("\n\\cpath ", outfile);
            TEXDRAW_linecount = 1;
        }
    }
    out_line().ch('(').num(x).ch(' ').num(y).ch(')').write(outfile);
    TEXDRAW_posx = x;
    TEXDRAW_posy = y;
}

void TEXDRAW_point(unsigned int x, unsigned int y, int number) {
    TEXDRAW_move(x, y);
    out_line().text("\\move (").num(x).ch(' ').num(y).text(")\n").write(outfile);
    if (TEXDRAW_last_justify != 1) {
        std::fputs("\\textref h:C v:C ", outfile);
        TEXDRAW_last_justify = 1;
    }
    if (number < 0)
        std::fputs("\\htext{$\\cdot$}", outfile);
    else
        std::fputs(TEXDRAW_points[number % 12], outfile);
    std::fputc('\n', outfile);
}

void TEXDRAW_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    std::fprintf(outfile, "\\move (%u %u)\\%cvec (%u %u)", sx, sy, head ? 'a' : 'l', ex, ey);
    TEXDRAW_posx = ex;
    TEXDRAW_posy = ey;
    if (TEXDRAW_inline) TEXDRAW_after_arrow = true;
}

void TEXDRAW_put_text(unsigned int x, unsigned int y, const char *str) {
    TEXDRAW_endline();
    std::fprintf(outfile, "\\move (%u %u)", x, y);
    if (TEXDRAW_justify != TEXDRAW_last_justify) {
        TEXDRAW_last_justify = TEXDRAW_justify;
        switch (TEXDRAW_justify) {
        case 0: std::fputs("\\textref h:L v:C ", outfile); break;
        case 1: std::fputs("\\textref h:C v:C ", outfile); break;
        default: std::fputs("\\textref h:R v:C ", outfile); break;
        }
    }
    std::string text = tex_safe_text(str);
    std::fprintf(outfile, "\\%ctext{%s}\n", TEXDRAW_angle ? 'v' : 'h', text.c_str());
}

int TEXDRAW_text_angle(int angle) {
    TEXDRAW_angle = angle;
    return 1;
}

int TEXDRAW_justify_text(int mode) {
    // Only the three modes exist; others would leave the remembered one unmatched.
    TEXDRAW_justify = mode < 0 ? 0 : (mode > 2 ? 2 : mode);
    return 1;
}
