// The "hpgl" driver (HP 7475-class pen plotters, six pens) and the "pcl5" driver (HP-GL/2
// inside PCL 5 for LaserJet III-class printers). Both keep the pen position and pen choice
// they last wrote, so that redundant moves and pen changes stay out of the file; pcl5 packs
// its moves and vectors into base-64 "PE" instructions.
#include "term/hpgl.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/util.h"
#include "core/value.h"
#include "term/numtext.h"
#include "term/term.h"

namespace {

constexpr char ESC = 27;
constexpr char ETX = 3;
// HP-GL/2 integers run from -2^30 to 2^30 - 1; far larger sizes only come from "set size".
constexpr long long HPGL_COORD_LIMIT = (1LL << 30) - 1;
// Largest point size from the pcl5 options: far beyond any page, and it keeps the character
// cell well inside the unsigned range. Any size above 0 is taken, however small.
constexpr double PCL_POINT_MAX = 1000.0;

long long HPGL_x = -10, HPGL_y = -10;
// Labels move the pen by their width, and negative label positions are real ones, so
// whether HPGL_x/HPGL_y still hold the device's position is kept apart.
bool hpgl_pos_known = false;
int HPGL_penstate = -10;  // 1 up, 0 down, anything else unknown
int HPGL_pentype = -10;
int HPGL_ang = 0;
bool HPGL2_in_pe = false;
bool HPGL2_lost = false;

struct hpgl2_font {
    const char *word;
    const char *name;
    int symbol_set;
    int spacing;    // 1 proportional, 0 fixed
    double pitch;   // characters per inch (fixed)
    double height;  // points (proportional)
    int posture, stroke_weight, typeface;
};

// Writable: a point size given in the options stays with its font.
hpgl2_font HPGL2_font_table[] = {
    {"u$nivers", "univers", 277, 1, 0.0, 14.0, 0, 0, 4148},
    {"s$tick", "stick", 277, 0, 7.0, 0.0, 0, 0, 48},
    {"c$g_times", "cg_times", 277, 1, 0.0, 14.0, 0, 0, 4101},
};
hpgl2_font *HPGL2_font = &HPGL2_font_table[0];

struct pcl_mode {
    const char *word;
    const char *name;
    const char *orientation;  // after ESC
    unsigned int xmax, ymax;
};

const pcl_mode PCL_mode_table[] = {
    {"l$andscape", "landscape", "&l1O", 10000, 7500},
    {"p$ortrait", "portrait", "&l0O", 7500, 10000},
};
const pcl_mode *PCL_mode = &PCL_mode_table[0];

const char *const HPGL2_lt[] = {"", "4,2", "5,2", "6,2", "7,2", "8,2"};
const char *const HPGL2_pw[] = {".15", ".12", ".08"};

long long clamp_coord(long long v) {
    if (v > HPGL_COORD_LIMIT) return HPGL_COORD_LIMIT;
    if (v < -HPGL_COORD_LIMIT) return -HPGL_COORD_LIMIT;
    return v;
}

// A label runs until ETX, and the devices act on ESC and the other control bytes even
// inside one; 7-bit plotters may also drop the top bit, which turns 0x83 into ETX. So only
// printable ASCII goes out: control bytes become blanks (the length the renderers placed the
// text by stays) and every other byte a "?".
std::string label_text(const char *s) {
    std::string out;
    if (s == nullptr) return out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        unsigned char c = *p;
        if (c < 32 || c == 127)
            out += ' ';
        else if (c > 127)
            out += '?';
        else
            out += static_cast<char>(c);
    }
    return out;
}

void write_label(const char *s) {
    std::string text = label_text(s);
    std::fprintf(outfile, "LB%s%c\n", text.c_str(), ETX);
}

void hpgl_move(long long x, long long y) {
    x = clamp_coord(x);
    y = clamp_coord(y);
    if (hpgl_pos_known && x == HPGL_x && y == HPGL_y) return;
    out_line().text("PU;PA").num(x).ch(',').num(y).text(";\n").write(outfile);
    HPGL_penstate = 1;
    HPGL_x = x;
    HPGL_y = y;
    hpgl_pos_known = true;
}

void hpgl2_end_pe(const char *separator) {
    if (!HPGL2_in_pe) return;
    std::fputs(separator, outfile);
    HPGL2_in_pe = false;
}

// One coordinate pair of a "PE": absolute after "=" when the position is lost, else the
// offsets from the last one written.
void hpgl2_point(long long x, long long y) {
    x = clamp_coord(x);
    y = clamp_coord(y);
    std::string out;
    if (HPGL2_lost) {
        out = "=" + HPGL2_encode(x) + HPGL2_encode(y);
        HPGL2_lost = false;
    } else {
        out = HPGL2_encode(x - HPGL_x) + HPGL2_encode(y - HPGL_y);
    }
    out += '\n';
    std::fputs(out.c_str(), outfile);
    HPGL_x = x;
    HPGL_y = y;
}

void hpgl2_move(long long x, long long y) {
    if (HPGL2_in_pe) {
        std::fputc('<', outfile);
    } else {
        std::fputs("PE<", outfile);
        HPGL2_in_pe = true;
    }
    hpgl2_point(x, y);
}

void PCL_write_options() {
    const hpgl2_font &f = *HPGL2_font;
    // The parser reads a point size; for the fixed font that is the one giving its pitch.
    double size = f.spacing ? f.height : 216.0 / (2.0 * f.pitch);
    term_options = strprintf(" %s %s %f", PCL_mode->name, f.name, size);
}

}  // namespace

std::string HPGL2_encode(int64_t n) {
    // The sign goes into the lowest bit; unsigned arithmetic keeps every n defined.
    uint64_t v = n >= 0 ? 2 * static_cast<uint64_t>(n) : 1 + 2 * (0 - static_cast<uint64_t>(n));
    std::string out;
    for (;;) {
        unsigned d = static_cast<unsigned>(v & 63);
        v >>= 6;
        if (v > 0) {
            out += static_cast<char>(d + 63);
        } else {
            out += static_cast<char>(d + 191);
            break;
        }
    }
    return out;
}

// ---- hpgl ----

void HPGL_init() {}

void HPGL_reset() { term_init = false; }

void HPGL_graphics() {
    std::fprintf(outfile, "%c.Y\n%c.I81;;17:%c.N;19:%c.M500:\n", ESC, ESC, ESC, ESC);
    std::fprintf(outfile, "IN;\nSC0,%d,0,%d;\nSR%f,%f;\n", 10000, 7500, 0.8, 1.6);
    HPGL_ang = 0;
    // "IN" lifts the pen and forgets the pen choice; the first move and pen of each
    // picture must therefore always be written.
    HPGL_penstate = 1;
    HPGL_pentype = -10;
    hpgl_pos_known = false;
}

void HPGL_text() {
    std::fprintf(outfile, "PUSP0;%c.Z\n", ESC);
    HPGL_penstate = 1;
    // "SP0" put the pen away: the next picture's first line type must select one again.
    HPGL_pentype = -10;
}

void HPGL_linetype(int type) {
    long long m = (static_cast<long long>(type) + 2) % 6;
    if (m < 0) m += 6;
    int pen = static_cast<int>(m) + 1;
    if (pen == HPGL_pentype) return;
    std::fprintf(outfile, "PU;\nSP%d;\n", pen);
    HPGL_pentype = pen;
    HPGL_penstate = 1;
}

void HPGL_move(unsigned int x, unsigned int y) { hpgl_move(x, y); }

void HPGL_vector(unsigned int x_, unsigned int y_) {
    long long x = clamp_coord(x_), y = clamp_coord(y_);
    if (HPGL_penstate != 0) {
        out_line().text("PD;PA").num(x).ch(',').num(y).text(";\n").write(outfile);
        HPGL_penstate = 0;
    } else {
        out_line().text("PA").num(x).ch(',').num(y).text(";\n").write(outfile);
    }
    HPGL_x = x;
    HPGL_y = y;
    hpgl_pos_known = true;
}

void HPGL_put_text(unsigned int x, unsigned int y, const char *str) {
    // Signed, so a label near the bottom edge starts below it rather than wrapping around.
    if (HPGL_ang == 1)
        hpgl_move(static_cast<long long>(x) + 60, y);
    else
        hpgl_move(x, static_cast<long long>(y) - 60);
    write_label(str);
    hpgl_pos_known = false;
}

int HPGL_text_angle(int angle) {
    HPGL_ang = angle;
    std::fputs(angle == 1 ? "DI0,1;\n" : "DI1,0;\n", outfile);
    return 1;
}

// ---- pcl5 ----

void PCL_options() {
    // The text of the settings in force stands if a word below is refused, and nothing
    // changes until every word has been read.
    PCL_write_options();
    const pcl_mode *mode = PCL_mode;
    hpgl2_font *font = HPGL2_font;
    double size = 0;
    bool have_size = false;

    if (!END_OF_COMMAND()) {
        if (almost_equals(c_token, "l$andscape"))
            mode = &PCL_mode_table[0];
        else if (almost_equals(c_token, "p$ortrait"))
            mode = &PCL_mode_table[1];
        else
            int_error("expecting mode: portrait or landscape", c_token);
        c_token++;
    }
    if (!END_OF_COMMAND()) {
        hpgl2_font *found = nullptr;
        for (hpgl2_font &f : HPGL2_font_table) {
            if (almost_equals(c_token, f.word)) {
                found = &f;
                break;
            }
        }
        if (found == nullptr) int_error("expecting font: stick, cg_times, or univers", c_token);
        font = found;
        c_token++;
    }
    if (!END_OF_COMMAND()) {
        if (!isnumber(c_token)) int_error("expecting font point size: real number", c_token);
        size = real(&token[c_token].constant);
        if (!(size > 0)) int_error("expecting font point size: real number", c_token);
        if (!(size <= PCL_POINT_MAX))
            int_error(strprintf("font point size must be at most %g", PCL_POINT_MAX), c_token);
        have_size = true;
        c_token++;
    }

    PCL_mode = mode;
    HPGL2_font = font;
    if (have_size) {
        // Sizes are bounded above, so these truncations stay far inside the unsigned range.
        unsigned v = static_cast<unsigned>(size * 1016.0 / 72.0);
        current_term().v_char = v;
        current_term().h_char = 2 * v / 3;
        if (font->spacing)
            font->height = size;
        else
            font->pitch = 216.0 / (2.0 * size);
    }
    PCL_write_options();
}

void PCL_init() {
    std::fprintf(outfile, "%cE%c&l1X%c%s\n", ESC, ESC, ESC, PCL_mode->orientation);
    current_term().xmax = PCL_mode->xmax;
    current_term().ymax = PCL_mode->ymax;
}

void PCL_graphics() {
    const hpgl2_font &f = *HPGL2_font;
    std::fprintf(outfile, "%c%%0B", ESC);
    std::fprintf(outfile, "INSP1SD1,%d,2,%d,", f.symbol_set, f.spacing);
    if (f.spacing)
        std::fprintf(outfile, "4,%f,", f.height);
    else
        std::fprintf(outfile, "3,%f,", f.pitch);
    std::fprintf(outfile, "5,%d,6,%d,7,%d\n", f.posture, f.stroke_weight, f.typeface);
    HPGL_ang = 0;
    HPGL2_in_pe = false;
    HPGL2_lost = true;
    HPGL_penstate = 1;
    // "IN" restores the default line type and width, so the first one must be written.
    HPGL_pentype = -10;
}

void PCL_text() {
    hpgl2_end_pe(";\n");
    std::fprintf(outfile, "%c%%1A%c&l0H\n", ESC, ESC);
}

void PCL_reset() {
    std::fprintf(outfile, "%c%%0A%cE\n", ESC, ESC);
    term_init = false;
}

void HPGL2_linetype(int type) {
    hpgl2_end_pe(";\n");
    if (type >= 0) type %= 18;
    if (type != HPGL_pentype) {
        if (type >= 0)
            std::fprintf(outfile, "PW%sLT%s", HPGL2_pw[type / 6], HPGL2_lt[type % 6]);
        else if (type == -2)
            std::fputs("PW.2LT", outfile);
        else if (type == -1)
            std::fputs("PW.1LT1,.25", outfile);
    }
    HPGL_pentype = type;
}

void HPGL2_move(unsigned int x, unsigned int y) { hpgl2_move(x, y); }

void HPGL2_vector(unsigned int x, unsigned int y) {
    if (!HPGL2_in_pe) {
        std::fputs("PE", outfile);
        HPGL2_in_pe = true;
    }
    hpgl2_point(x, y);
}

// Symbols are drawn solid ("LT" without parameters), then the curve's dash comes back.
void HPGL2_point(unsigned int x, unsigned int y, int number) {
    const int type = HPGL_pentype;
    const char *dash = type == -1 ? "1,.25" : type >= 0 ? HPGL2_lt[type % 6] : "";
    if (*dash == '\0') {
        do_point(x, y, number);
        return;
    }
    hpgl2_end_pe(";\n");
    std::fputs("LT", outfile);
    do_point(x, y, number);
    hpgl2_end_pe(";\n");
    std::fprintf(outfile, "LT%s", dash);
}

void HPGL2_put_text(unsigned int x, unsigned int y, const char *str) {
    long long q = current_term().v_char / 4;
    if (HPGL_ang == 1)
        hpgl2_move(static_cast<long long>(x) + q, y);
    else
        hpgl2_move(x, static_cast<long long>(y) - q);
    hpgl2_end_pe(";\n");
    write_label(str);
    HPGL2_lost = true;
}

int HPGL2_text_angle(int angle) {
    hpgl2_end_pe(";");
    std::fputs(angle == 1 ? "DI0,1" : "DI1,0", outfile);
    HPGL_ang = angle;
    return 1;
}

int HPGL2_justify_text(int mode) {
    hpgl2_end_pe(";\n");
    switch (mode) {
    case 0: std::fputs("LO1", outfile); return 1;
    case 1: std::fputs("LO4", outfile); return 1;
    case 2: std::fputs("LO7", outfile); return 1;
    default: return 0;
    }
}
