// The "dxf" terminal. Each picture is a whole DXF file: header, line-type and layer tables,
// an empty blocks section and the entities. Lines are polylines on one layer per line type;
// texts are TEXT entities. Device units are 1/60 of a drawing unit.
#include "term/dxf.h"

#include <cstdio>
#include <string>

#include "core/utf8.h"
#include "core/util.h"
#include "term/numtext.h"
#include "term/term.h"

namespace {

constexpr int DXF_SLOTS = 7;
const char *const layer_name[DXF_SLOTS] = {"0", "1", "2", "3", "4", "5", "6"};
const char *const layer_colour[DXF_SLOTS] = {"7", "1", "2", "3", "4", "5", "6"};
const char *const layer_lines[DXF_SLOTS] = {"CONTINUOUS", "DASHED", "HIDDEN", "CENTER",
                                            "PHANTOM",    "DOT",    "DASHDOT"};
const char *const text_style = "STANDARD";

// Each line type keeps its layer, but its entities carry a style of their own: the layers'
// colours and dashes let curve 1 look like the grid, curve 2 like the border, and both of
// those yellow, which vanishes on white.
struct dxf_style {
    const char *lines;
    int colour;
};
constexpr dxf_style dxf_border_style = {"CONTINUOUS", 7};
constexpr dxf_style dxf_axis_style = {"DOT", 8};
constexpr dxf_style dxf_curve_styles[DXF_SLOTS] = {
    {"CONTINUOUS", 1}, {"DASHED", 5},  {"HIDDEN", 3}, {"CENTER", 6},
    {"PHANTOM", 30},   {"DASHDOT", 1}, {"DASHED", 3},
};

constexpr double DXF_UNIT = 60.0;
constexpr double DXF_TEXT_HEIGHT = 1.456;
// Character advance and baseline offset of a text, in device units.
constexpr double DXF_CHAR_ADVANCE = 70.56;
constexpr double DXF_BASELINE = 31.2;

int DXF_posx = 0, DXF_posy = 0;
int dxf_linetype = 0;
dxf_style dxf_current_style = dxf_curve_styles[0];
float dxf_angle = 0;
int dxf_justify = 0;
bool dxf_polyline_open = false;
// A picture has its head written and no EOF yet; text outside a picture writes nothing, so a
// stray call can never leave a second, headless trailer in the file.
bool dxf_picture_open = false;

struct line_type {
    const char *name;
    std::string description;
    int count;
    const char *total;
    const char *elements[6];
};

std::string repeat_joined(const char *piece, int times, const char *last) {
    std::string s;
    for (int i = 0; i < times; i++) {
        if (i) s += ' ';
        s += piece;
    }
    if (last) {
        s += ' ';
        s += last;
    }
    return s;
}

const line_type line_types[DXF_SLOTS] = {
    {"CONTINUOUS", "Solid line", 0, "0.0", {}},
    {"DASHED", repeat_joined("__", 15, nullptr), 2, "0.75", {"0.5", "-0.25"}},
    {"HIDDEN", repeat_joined("_", 23, nullptr), 2, "0.375", {"0.25", "-0.125"}},
    {"CENTER", repeat_joined("____ _", 6, "____"), 4, "2.0", {"1.25", "-0.25", "0.25", "-0.25"}},
    {"PHANTOM",
     repeat_joined("_____ _ _", 4, "____"),
     6,
     "2.5",
     {"1.25", "-0.25", "0.25", "-0.25", "0.25", "-0.25"}},
    {"DOT", std::string(47, '.'), 2, "0.25", {"0.0", "-0.25"}},
    {"DASHDOT", repeat_joined("__ .", 9, "__"), 4, "1.0", {"0.5", "-0.25", "0.0", "-0.25"}},
};

void write_head() {
    const term_entry &t = current_term();
    const double X = t.xmax / DXF_UNIT, Y = t.ymax / DXF_UNIT;
    FILE *f = outfile;
    std::fputs("999\n% TRELVIX: dxf file for AutoCad\n"
               "  0\nSECTION\n  2\nHEADER\n"
               "  9\n$EXTMIN\n 10\n0.000\n 20\n0.000\n",
               f);
    std::fprintf(f, "  9\n$EXTMAX\n 10\n%-6.3f\n 20\n%-6.3f\n", X, Y);
    std::fputs("  9\n$LIMMIN\n 10\n0.000\n 20\n0.000\n", f);
    std::fprintf(f, "  9\n$LIMMAX\n 10\n%-6.3f\n 20\n%-6.3f\n", X, Y);
    std::fprintf(f, "  9\n$TEXTSTYLE\n  7\n%s\n", text_style);
    std::fprintf(f, "  9\n$TEXTSIZE\n 40\n%-6.3f\n", DXF_TEXT_HEIGHT);
    std::fprintf(f, "  9\n$PLINEWID\n 40\n%-6.4f\n", 0.0351);
    std::fprintf(f, "  9\n$LTSCALE\n  40\n%-6.3f\n", 1.0);
    std::fputs("  9\n$COORDS\n 70\n  1\n"
               "  9\n$CELTYPE\n 6\nBYLAYER\n"
               "  9\n$CLAYER\n  8\n0\n",
               f);
    std::fprintf(f, "  9\n$CECOLOR\n 62\n   %s\n", layer_colour[0]);
    std::fputs("  9\n$MENU\n  1\nacad\n"
               "  0\nENDSEC\n"
               "  0\nSECTION\n  2\nTABLES\n",
               f);

    std::fprintf(f, "0\nTABLE\n  2\nLTYPE\n 70\n    %d\n", DXF_SLOTS);
    for (int i = 0; i < DXF_SLOTS; i++) {
        const line_type &lt = line_types[i];
        std::fprintf(f, "%s\nLTYPE\n  2\n%s\n 70\n    64\n  3\n%s\n 72\n    65\n", i ? "  0" : "0",
                     lt.name, lt.description.c_str());
        std::fprintf(f, " 73\n%s%d\n 40\n%s\n", i ? "     " : "      ", lt.count, lt.total);
        for (int k = 0; k < lt.count; k++) std::fprintf(f, " 49\n%s\n", lt.elements[k]);
    }
    std::fputs("  0\nENDTAB\n", f);

    std::fprintf(f, "  0\nTABLE\n  2\nLAYER\n 70\n   %-d\n", DXF_SLOTS);
    for (int i = 0; i < DXF_SLOTS; i++)
        std::fprintf(f, "  0\nLAYER\n  2\n%s\n 70\n   64\n62\n   %s\n  6\n%s\n", layer_name[i],
                     layer_colour[i], layer_lines[i]);
    std::fputs("  0\nENDTAB\n0\nENDSEC\n"
               "  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
               "  0\nSECTION\n  2\nENTITIES\n",
               f);
}

void end_polyline() {
    if (!dxf_polyline_open) return;
    std::fputs("  0\nSEQEND\n", outfile);
    dxf_polyline_open = false;
}

void open_polyline(unsigned int x, unsigned int y) {
    end_polyline();
    const int s = dxf_linetype;
    const dxf_style &st = dxf_current_style;
    std::fprintf(outfile, "  0\nPOLYLINE\n  8\n%s\n 66\n   1\n  6\n%s\n 62\n%d\n", layer_name[s],
                 st.lines, st.colour);
    std::fprintf(outfile, "  0\nVERTEX\n  8\n%s\n  6\n%s\n", layer_name[s], st.lines);
    std::fprintf(outfile, " 10\n%-6.3f\n 20\n%-6.3f\n 30\n0.000\n", x / DXF_UNIT, y / DXF_UNIT);
    dxf_polyline_open = true;
}

// Positions are kept as int like the rest of the state; device coordinates beyond that
// range are held at its end (the written vertex keeps the exact value).
int stored(unsigned int v) { return v > 2147483647u ? 2147483647 : static_cast<int>(v); }

void append_code_point(std::string &out, unsigned long cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\U+%04lX", cp);
    out += buf;
}

}  // namespace

// A DXF value is one line, so no byte of a text may end it. Control bytes take the format's
// caret notation ("^J" is a newline, and a caret itself is "^ "); everything outside ASCII
// is written as a "\U+XXXX" escape so the file reads the same in every code page. Valid UTF-8
// gives its character, any other high byte its Latin-1 character; characters beyond the
// 16-bit range cannot be written and become U+FFFD. A backslash that would start such an
// escape is itself escaped.
std::string dxf_encode_text(const char *str, long long *chars) {
    std::string out;
    long long n = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(str);
    while (*p) {
        unsigned char c = *p;
        n++;
        if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + 0x40);
            p++;
        } else if (c == '^') {
            out += "^ ";
            p++;
        } else if (c == '\\' && p[1] == 'U' && p[2] == '+') {
            append_code_point(out, '\\');
            p++;
        } else if (c < 0x7F) {
            out += static_cast<char>(c);
            p++;
        } else if (c == 0x7F) {
            append_code_point(out, c);
            p++;
        } else {
            int len;
            long decoded = utf8_decode(reinterpret_cast<const char *>(p), &len);
            unsigned long cp = decoded < 0 ? c : static_cast<unsigned long>(decoded);
            append_code_point(out, cp > 0xFFFF ? 0xFFFD : cp);
            p += len;
        }
    }
    if (chars) *chars = n;
    return out;
}

void DXF_init() {
    DXF_posx = DXF_posy = 0;
    dxf_linetype = 0;
    dxf_current_style = dxf_curve_styles[0];
    dxf_angle = 0;
    dxf_polyline_open = false;
}

void DXF_reset() { DXF_posx = DXF_posy = 0; }

void DXF_graphics() {
    dxf_polyline_open = false;
    write_head();
    dxf_picture_open = true;
}

void DXF_text() {
    if (!dxf_picture_open) return;
    end_polyline();
    std::fputs("  0\nENDSEC\n  0\nEOF\n", outfile);
    dxf_picture_open = false;
}

void DXF_linetype(int type) {
    int slot = type % DXF_SLOTS;  // never negates INT_MIN itself
    dxf_linetype = slot < 0 ? -slot : slot;
    dxf_current_style = type == -2 ? dxf_border_style
                        : type < 0 ? dxf_axis_style
                                   : dxf_curve_styles[type % DXF_SLOTS];
}

void DXF_move(unsigned int x, unsigned int y) {
    DXF_posx = stored(x);
    DXF_posy = stored(y);
    open_polyline(x, y);
}

void DXF_vector(unsigned int x, unsigned int y) {
    // A vertex outside a polyline would break the file; start one at the pen position.
    if (!dxf_polyline_open)
        open_polyline(static_cast<unsigned int>(DXF_posx), static_cast<unsigned int>(DXF_posy));
    DXF_posx = stored(x);
    DXF_posy = stored(y);
    const int s = dxf_linetype;
    std::fprintf(outfile, "  0\nVERTEX\n  8\n%s\n  6\n%s\n", layer_name[s],
                 dxf_current_style.lines);
    out_line()
        .text("  10\n")
        .fixed_left(x / DXF_UNIT, 3, 6)
        .text("\n  20\n")
        .fixed_left(y / DXF_UNIT, 3, 6)
        .text("\n  30\n0.000\n")
        .write(outfile);
}

void DXF_put_text(unsigned int x, unsigned int y, const char *str) {
    if (!str || !*str) return;
    long long n = 0;
    const std::string value = dxf_encode_text(str, &n);
    end_polyline();

    // The alignment points are single precision, as the reference point of a DXF text is.
    const double len = DXF_CHAR_ADVANCE * static_cast<double>(n);
    const double dx = x, dy = y;
    float x1, y1, x2, y2;
    if (dxf_angle == 0) {
        x2 = static_cast<float>(dx);
        y2 = y1 = static_cast<float>(dy - DXF_BASELINE);
        x1 = static_cast<float>(dxf_justify == 1 ? dx - len / 2 : dxf_justify == 2 ? dx - len : dx);
    } else {
        x2 = x1 = static_cast<float>(dx + DXF_BASELINE);
        y2 = static_cast<float>(dy);
        y1 = static_cast<float>(dxf_justify == 1 ? dy - len / 2 : dxf_justify == 2 ? dy - len : dy);
    }

    FILE *f = outfile;
    std::fprintf(f, "  0\nTEXT\n  8\n%s\n", layer_name[0]);
    std::fprintf(f, " 10\n%-6.3f\n 20\n%-6.3f\n 30\n0.000\n", x1 / DXF_UNIT, y1 / DXF_UNIT);
    std::fprintf(f, " 40\n%-6.3f\n  1\n", DXF_TEXT_HEIGHT);
    std::fputs(value.c_str(), f);
    std::fprintf(f, "\n 50\n%-6.3f\n", static_cast<double>(dxf_angle));
    std::fprintf(f, "  7\n%s\n", text_style);
    if (dxf_justify == 1 || dxf_justify == 2) {
        std::fprintf(f, " 72\n%d\n", dxf_justify);
        std::fprintf(f, " 11\n%-6.3f\n 21\n%-6.3f\n 31\n0.000\n", x2 / DXF_UNIT, y2 / DXF_UNIT);
    }
}

int DXF_text_angle(int angle) {
    dxf_angle = angle == 1 ? 90.0f : 0.0f;
    return 1;
}

int DXF_justify_text(int mode) {
    // Only the three documented modes; anything else would write a bad " 72" code.
    dxf_justify = (mode == 1 || mode == 2) ? mode : 0;
    return 1;
}
