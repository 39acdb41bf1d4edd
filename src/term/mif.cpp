// The "mif" driver: a FrameMaker MIF 3.00 file, one frame per picture, frames stacked down
// the page. Units are 0.001 cm with y counted downwards from the top of a 10 cm frame.
// Connected vectors are collected into one PolyLine; objects are grouped by pen.
#include "term/mif.h"

#include "core/version.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "core/util.h"
#include "term/term.h"

namespace {

// The program's version and patch level, as the version report prints them.
constexpr int MIF_GROUPS = 20;
constexpr int MIF_PEN_BORDER = 16, MIF_PEN_AXES = 24;

struct mif_point {
    float x, y;
};
struct mif_group {
    int state, id;
};

bool mif_initialized = false;
bool mif_in_frame = false;
int mif_frameno = -1;
bool mif_colour = true;
bool mif_polyline = true;
int mif_pentype = 0;
int mif_linetype = 0;  // the last line type asked for
std::string mif_pen, mif_pen_width, mif_separation, mif_justify;
mif_group mif_group_id[MIF_GROUPS] = {};
// The current position, then the points of the polyline being collected.
mif_point mif_pos = {0.0f, 9.999f};
std::vector<mif_point> mif_line;

const char *const MIF_usage =
    "Usage: set terminal mif [options]\n\toptions:\n"
    "\t\tcolour /        Draw primitives with line types >= 0 in colour (sep. 2-7)\n"
    "\t\tmonochrome      Draw primitives in black (sep. 0)                        \n\n"
    "\t\tpolyline /      Draw lines as continous curves                           \n"
    "\t\tvectors         Draw lines as collections of vectors                     \n\n"
    "\t\thelp / ?        Print short usage description on stderr                  \n";

bool drawing() { return mif_initialized && mif_in_frame; }

// Device to MIF coordinates, in double precision so that y above 9999 (or a text placed
// below the bottom edge) gives a negative value instead of wrapping.
mif_point mif_coord(double x, double y) {
    return mif_point{static_cast<float>(x / 1000.0), static_cast<float>((9999.0 - y) / 1000.0)};
}

void MIF_write_options() {
    term_options = strprintf("%s %s", mif_colour ? "colour" : "monochrome",
                             mif_polyline ? "polyline" : "vectors");
}

void mif_reset_texts() {
    mif_line.clear();
    mif_pos = {0.0f, 9.999f};
    mif_pen.clear();
    mif_pen_width.clear();
    mif_separation.clear();
    mif_justify = " <TLAlignment Left> ";
    for (mif_group &g : mif_group_id) g = {0, 0};
}

void proc_group_id(int id) {
    for (mif_group &g : mif_group_id) {
        if (g.id == 0) {
            g = {0, id};
            return;
        }
        if (g.id == id) {
            g.state = 1;
            return;
        }
    }
}

void put_mif_line() {
    if (mif_line.empty()) return;  // the position alone is no line
    std::fprintf(outfile, "\t<PolyLine <GroupID %d> %s %s %s\n", mif_pentype + 1, mif_pen.c_str(),
                 mif_pen_width.c_str(), mif_separation.c_str());
    std::fprintf(outfile, "\t\t<NumPoints %zu> ", mif_line.size() + 1);
    for (size_t i = 0; i <= mif_line.size(); ++i) {
        const mif_point &p = i == 0 ? mif_pos : mif_line[i - 1];
        if (i % 4 == 0) std::fputs("\n\t\t", outfile);
        std::fprintf(outfile, "<Point  %.3f %.3f> ", p.x, p.y);
    }
    std::fputs("\n\t>\n", outfile);
    proc_group_id(mif_pentype + 1);
    mif_pen.clear();
    mif_pen_width.clear();
    mif_separation.clear();
    mif_pos = mif_line.back();
    mif_line.clear();
}

// A MIF string body for any bytes: the quotes, ">" and backslash get MIF's escapes, tab is
// \t, and every other byte outside printable ASCII is a hex escape (\xNN and a blank).
std::string mif_string(const char *s) {
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        unsigned char c = *p;
        switch (c) {
        case '`': out += "\\Q"; break;
        case '\'': out += "\\q"; break;
        case '>': out += "\\>"; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 32 || c >= 127) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x ", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

}  // namespace

void MIF_options() {
    MIF_write_options();  // stands if the options are refused
    bool colour = mif_colour, polyline = mif_polyline, help = false;
    if (!END_OF_COMMAND() && almost_equals(c_token, "m$onochrome")) {
        colour = false;
        c_token++;
    }
    if (!END_OF_COMMAND() && almost_equals(c_token, "c$olour")) {
        colour = true;
        c_token++;
    }
    if (!END_OF_COMMAND() && almost_equals(c_token, "v$ectors")) {
        polyline = false;
        c_token++;
    }
    if (!END_OF_COMMAND() && almost_equals(c_token, "p$olyline")) {
        polyline = true;
        c_token++;
    }
    if (!END_OF_COMMAND() && (almost_equals(c_token, "h$elp") || equals(c_token, "?"))) {
        help = true;
        c_token++;
    }
    if (!END_OF_COMMAND())
        int_error(
            "expecting 'monochrome' or 'colour', then 'vectors' or 'polyline', then 'help' or '?'",
            c_token);
    mif_colour = colour;
    mif_polyline = polyline;
    if (help) std::fputs(MIF_usage, stderr);
    MIF_write_options();
}

void MIF_init() {
    if (mif_initialized || mif_in_frame) return;
    mif_initialized = true;
    mif_reset_texts();
    std::fprintf(outfile,
                 "<MIFFile 3.00> # Generated by trelvix version %s patchlevel %s; identifies this "
                 "as a MIF file\n",
                 version_text, patchlevel_text);
    std::fputs("#\n"
               "# Set a default pen pattern, pen width, unit and font for subsequent objects\n"
               "<Pen 0>\n"
               "<Fill 15>\n"
               "<PenWidth 0.5 pt>\n"
               "<Separation 0>\n"
               "<Units Ucm>\n",
               outfile);
    std::fprintf(outfile, "<Font <FFamily `Times'> <FSize %d> <FPlain Yes>>\n", 9);
    std::fputs("#\n", outfile);
}

void MIF_graphics() {
    if (!mif_initialized || mif_in_frame) return;
    mif_in_frame = true;
    mif_frameno++;
    mif_reset_texts();
    std::fputs("#\n", outfile);
    std::fprintf(outfile, "# Frame number %d with plot of graphics\n", mif_frameno);
    std::fputs("<Frame\n"
               "\t<Pen 15>\n"
               "\t<Fill 15>\n"
               "\t<PenWidth  0.5 pt>\n"
               "\t<Separation 0>\n",
               outfile);
    std::fprintf(outfile, "\t<BRect 0.000 %.3f %.3f %.3f>\n", 10.1 * mif_frameno, 15.0, 10.0);
    std::fputs("\t<NSOffset  0.000>\n"
               "\t<BLOffset  0.000>\n",
               outfile);
}

void MIF_text() {
    if (!drawing()) return;
    if (mif_polyline) put_mif_line();
    std::fputs("\t#\n"
               "\t# Group the the objects in groups to make the chart easier to manipulate\n"
               "\t# after it's imported into FrameMaker.\n",
               outfile);
    for (const mif_group &g : mif_group_id) {
        if (g.id != 0 && g.state == 1) {
            std::fputs("\t<Group\n", outfile);
            std::fprintf(outfile, "\t\t<ID %d>\n", g.id);
            std::fputs("\t>\n", outfile);
        }
    }
    std::fputs(">\n", outfile);
    std::fprintf(outfile, "# End of Frame number %d\n", mif_frameno);
    std::fputs("#\n", outfile);
    mif_in_frame = false;
    mif_line.clear();
}

void MIF_reset() {
    // An open frame is closed first, so the file is complete and the next output gets its
    // own header.
    MIF_text();
    if (mif_initialized) {
        std::fputs("#\n# End of MIFFile\n", outfile);
        mif_initialized = false;
    }
    term_init = false;
}

void MIF_linetype(int linetype) {
    if (!drawing()) return;
    if (mif_polyline) put_mif_line();
    mif_linetype = linetype;
    if (linetype < 0) {
        mif_pentype = linetype == -1 ? MIF_PEN_AXES : MIF_PEN_BORDER;
        if (mif_colour) mif_separation = " <Separation 0> ";
        mif_pen_width = " <PenWidth 1.0 pt> ";
    } else {
        mif_pentype = linetype & 15;
        mif_pen_width = " <PenWidth 0.5 pt> ";
        if (mif_colour) mif_separation = strprintf(" <Separation %d> ", mif_pentype % 6 + 2);
    }
    mif_pen = strprintf(" <Pen %d> ", mif_pentype % 16);
}

// In colour a symbol is drawn with the solid pen in its curve's separation, and the curve's
// pen comes back for what follows; in black, line type 0 draws it.
void MIF_point(unsigned int x, unsigned int y, int number) {
    if (!mif_colour || !drawing()) {
        line_and_point(x, y, number);
        return;
    }
    put_mif_line();
    mif_pen = " <Pen 0> ";
    mif_pen_width = mif_linetype < 0 ? " <PenWidth 1.0 pt> " : " <PenWidth 0.5 pt> ";
    mif_separation =
        mif_linetype < 0 ? " <Separation 0> " : strprintf(" <Separation %d> ", mif_pentype % 6 + 2);
    do_point(x, y, number);
    MIF_linetype(mif_linetype);
}

void MIF_move(unsigned int x, unsigned int y) {
    if (!drawing()) return;
    if (mif_polyline) put_mif_line();
    mif_pos = mif_coord(x, y);
}

void MIF_vector(unsigned int x, unsigned int y) {
    if (!drawing()) return;
    try {
        mif_line.push_back(mif_coord(x, y));
    } catch (const std::bad_alloc &) {
        MIF_text();  // the frame stays well formed
        int_error(strprintf("out of memory for %s", "MIF driver"), WITHOUT_CARET);
    }
    if (!mif_polyline) put_mif_line();
}

void MIF_put_text(unsigned int x, unsigned int y, const char *str) {
    if (!drawing()) return;
    if (mif_polyline) put_mif_line();
    // The text's origin is its baseline, 0.08 cm below the centre line asked for.
    mif_pos = mif_coord(x, static_cast<double>(y) - 80.0);
    if (str == nullptr || *str == '\0') return;
    std::fprintf(outfile, "\t<TextLine <GroupID %d> %s %s %s\n", mif_pentype + 1, mif_pen.c_str(),
                 mif_pen_width.c_str(), mif_separation.c_str());
    std::fprintf(outfile, "\t\t<TLOrigin  %.3f %.3f> %s <String `%s'>\n", mif_pos.x, mif_pos.y,
                 mif_justify.c_str(), mif_string(str).c_str());
    std::fputs("\t>\n", outfile);
    proc_group_id(mif_pentype + 1);
    mif_pen.clear();
    mif_pen_width.clear();
    mif_separation.clear();
    mif_justify.clear();
}

int MIF_justify_text(int mode) {
    if (!drawing()) return 0;
    switch (mode) {
    case 0: mif_justify = " <TLAlignment Left> "; return 1;
    case 1: mif_justify = " <TLAlignment Center> "; return 1;
    case 2: mif_justify = " <TLAlignment Right> "; return 1;
    default: return 0;
    }
}
