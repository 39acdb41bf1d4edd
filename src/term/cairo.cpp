// The "png", "svg" and "pdf" drivers. The drawing entries collect each stroke as a path in
// picture units (pixels or points, y downwards); a change of line type, a text or a point
// symbol strokes it, through Cairo for png and pdf and as an SVG element for svg. Colours and
// dash patterns are those of the colour PostScript line types.
#include "term/cairo.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "term/dynlib.h"
#include "term/term.h"

namespace {

// Cairo's, fontconfig's and zlib's entries, found when one of these terminals is first
// chosen (see term/dynlib.h).
struct cairo_entries {
// The member has the same name as the library function, so the global one is reached with `::`.
// The header supplies the pointer's type alone; decltype does not evaluate its operand, so no
// link-time reference to the library arises.
#define CAIRO_ENTRY(name) decltype(&::name) name = nullptr;
    // A name added here also needs a line in the tables of require_cairo; without one its pointer
    // stays null and the first call through it crashes.
    CAIRO_ENTRY(FcFini)
    CAIRO_ENTRY(cairo_arc)
    CAIRO_ENTRY(cairo_close_path)
    CAIRO_ENTRY(cairo_create)
    CAIRO_ENTRY(cairo_debug_reset_static_data)
    CAIRO_ENTRY(cairo_destroy)
    CAIRO_ENTRY(cairo_fill)
    CAIRO_ENTRY(cairo_font_extents)
    CAIRO_ENTRY(cairo_font_options_create)
    CAIRO_ENTRY(cairo_font_options_destroy)
    CAIRO_ENTRY(cairo_font_options_set_hint_metrics)
    CAIRO_ENTRY(cairo_font_options_set_hint_style)
    CAIRO_ENTRY(cairo_image_surface_create)
    CAIRO_ENTRY(cairo_image_surface_get_data)
    CAIRO_ENTRY(cairo_image_surface_get_height)
    CAIRO_ENTRY(cairo_image_surface_get_stride)
    CAIRO_ENTRY(cairo_image_surface_get_width)
    CAIRO_ENTRY(cairo_line_to)
    CAIRO_ENTRY(cairo_move_to)
    CAIRO_ENTRY(cairo_new_path)
    CAIRO_ENTRY(cairo_paint)
    CAIRO_ENTRY(cairo_pdf_surface_create_for_stream)
    CAIRO_ENTRY(cairo_pdf_surface_set_metadata)
    CAIRO_ENTRY(cairo_pdf_surface_set_size)
    CAIRO_ENTRY(cairo_restore)
    CAIRO_ENTRY(cairo_rotate)
    CAIRO_ENTRY(cairo_save)
    CAIRO_ENTRY(cairo_select_font_face)
    CAIRO_ENTRY(cairo_set_dash)
    CAIRO_ENTRY(cairo_set_font_options)
    CAIRO_ENTRY(cairo_set_font_size)
    CAIRO_ENTRY(cairo_set_line_cap)
    CAIRO_ENTRY(cairo_set_line_join)
    CAIRO_ENTRY(cairo_set_line_width)
    CAIRO_ENTRY(cairo_set_source_rgb)
    CAIRO_ENTRY(cairo_show_page)
    CAIRO_ENTRY(cairo_show_text)
    CAIRO_ENTRY(cairo_status)
    CAIRO_ENTRY(cairo_stroke)
    CAIRO_ENTRY(cairo_surface_destroy)
    CAIRO_ENTRY(cairo_surface_finish)
    CAIRO_ENTRY(cairo_surface_flush)
    CAIRO_ENTRY(cairo_surface_status)
    CAIRO_ENTRY(cairo_text_extents)
    CAIRO_ENTRY(cairo_translate)
    CAIRO_ENTRY(compress2)
    CAIRO_ENTRY(compressBound)
    CAIRO_ENTRY(crc32)
#undef CAIRO_ENTRY
} cairo_lib;

// Opens the three libraries once; a failure is reported as the terminal's error.
void require_cairo() {
    // The outcome is kept for the life of the process. After a failure the libraries are not tried
    // again: each later call reports the same saved text.
    static int state = 0;  // 0 not tried, 1 loaded, -1 failed
    static std::string failure;
    if (state == 0) {
        // Each library is opened only if the one before it was, so the text of the first failure
        // is not handed to a later attempt. The versioned name comes first in each list, the plain
        // one second.
        void *cairo = open_library({"libcairo.so.2", "libcairo.so"}, &failure);
        void *fc =
            cairo ? open_library({"libfontconfig.so.1", "libfontconfig.so"}, &failure) : nullptr;
        void *z = fc ? open_library({"libz.so.1", "libz.so"}, &failure) : nullptr;
        // A non-null z means that all three libraries are open. The state becomes 1 only when the
        // three tables have loaded as well, so code that runs after require_cairo may call through
        // cairo_lib without testing pointers.
        state =
            z &&
                    load_entries(
                        cairo,
                        {
                            {"cairo_arc", reinterpret_cast<void **>(&cairo_lib.cairo_arc)},
                            {"cairo_close_path",
                             reinterpret_cast<void **>(&cairo_lib.cairo_close_path)},
                            {"cairo_create", reinterpret_cast<void **>(&cairo_lib.cairo_create)},
                            {"cairo_debug_reset_static_data",
                             reinterpret_cast<void **>(&cairo_lib.cairo_debug_reset_static_data)},
                            {"cairo_destroy", reinterpret_cast<void **>(&cairo_lib.cairo_destroy)},
                            {"cairo_fill", reinterpret_cast<void **>(&cairo_lib.cairo_fill)},
                            {"cairo_font_extents",
                             reinterpret_cast<void **>(&cairo_lib.cairo_font_extents)},
                            {"cairo_font_options_create",
                             reinterpret_cast<void **>(&cairo_lib.cairo_font_options_create)},
                            {"cairo_font_options_destroy",
                             reinterpret_cast<void **>(&cairo_lib.cairo_font_options_destroy)},
                            {"cairo_font_options_set_hint_metrics",
                             reinterpret_cast<void **>(
                                 &cairo_lib.cairo_font_options_set_hint_metrics)},
                            {"cairo_font_options_set_hint_style",
                             reinterpret_cast<void **>(
                                 &cairo_lib.cairo_font_options_set_hint_style)},
                            {"cairo_image_surface_create",
                             reinterpret_cast<void **>(&cairo_lib.cairo_image_surface_create)},
                            {"cairo_image_surface_get_data",
                             reinterpret_cast<void **>(&cairo_lib.cairo_image_surface_get_data)},
                            {"cairo_image_surface_get_height",
                             reinterpret_cast<void **>(&cairo_lib.cairo_image_surface_get_height)},
                            {"cairo_image_surface_get_stride",
                             reinterpret_cast<void **>(&cairo_lib.cairo_image_surface_get_stride)},
                            {"cairo_image_surface_get_width",
                             reinterpret_cast<void **>(&cairo_lib.cairo_image_surface_get_width)},
                            {"cairo_line_to", reinterpret_cast<void **>(&cairo_lib.cairo_line_to)},
                            {"cairo_move_to", reinterpret_cast<void **>(&cairo_lib.cairo_move_to)},
                            {"cairo_new_path",
                             reinterpret_cast<void **>(&cairo_lib.cairo_new_path)},
                            {"cairo_paint", reinterpret_cast<void **>(&cairo_lib.cairo_paint)},
                            {"cairo_pdf_surface_create_for_stream",
                             reinterpret_cast<void **>(
                                 &cairo_lib.cairo_pdf_surface_create_for_stream)},
                            {"cairo_pdf_surface_set_metadata",
                             reinterpret_cast<void **>(&cairo_lib.cairo_pdf_surface_set_metadata)},
                            {"cairo_pdf_surface_set_size",
                             reinterpret_cast<void **>(&cairo_lib.cairo_pdf_surface_set_size)},
                            {"cairo_restore", reinterpret_cast<void **>(&cairo_lib.cairo_restore)},
                            {"cairo_rotate", reinterpret_cast<void **>(&cairo_lib.cairo_rotate)},
                            {"cairo_save", reinterpret_cast<void **>(&cairo_lib.cairo_save)},
                            {"cairo_select_font_face",
                             reinterpret_cast<void **>(&cairo_lib.cairo_select_font_face)},
                            {"cairo_set_dash",
                             reinterpret_cast<void **>(&cairo_lib.cairo_set_dash)},
                            {"cairo_set_font_options",
                             reinterpret_cast<void **>(&cairo_lib.cairo_set_font_options)},
                            {"cairo_set_font_size",
                             reinterpret_cast<void **>(&cairo_lib.cairo_set_font_size)},
                            {"cairo_set_line_cap",
                             reinterpret_cast<void **>(&cairo_lib.cairo_set_line_cap)},
                            {"cairo_set_line_join",
                             reinterpret_cast<void **>(&cairo_lib.cairo_set_line_join)},
                            {"cairo_set_line_width",
                             reinterpret_cast<void **>(&cairo_lib.cairo_set_line_width)},
                            {"cairo_set_source_rgb",
                             reinterpret_cast<void **>(&cairo_lib.cairo_set_source_rgb)},
                            {"cairo_show_page",
                             reinterpret_cast<void **>(&cairo_lib.cairo_show_page)},
                            {"cairo_show_text",
                             reinterpret_cast<void **>(&cairo_lib.cairo_show_text)},
                            {"cairo_status", reinterpret_cast<void **>(&cairo_lib.cairo_status)},
                            {"cairo_stroke", reinterpret_cast<void **>(&cairo_lib.cairo_stroke)},
                            {"cairo_surface_destroy",
                             reinterpret_cast<void **>(&cairo_lib.cairo_surface_destroy)},
                            {"cairo_surface_finish",
                             reinterpret_cast<void **>(&cairo_lib.cairo_surface_finish)},
                            {"cairo_surface_flush",
                             reinterpret_cast<void **>(&cairo_lib.cairo_surface_flush)},
                            {"cairo_surface_status",
                             reinterpret_cast<void **>(&cairo_lib.cairo_surface_status)},
                            {"cairo_text_extents",
                             reinterpret_cast<void **>(&cairo_lib.cairo_text_extents)},
                            {"cairo_translate",
                             reinterpret_cast<void **>(&cairo_lib.cairo_translate)},
                        },
                        &failure) &&
                    load_entries(fc, {{"FcFini", reinterpret_cast<void **>(&cairo_lib.FcFini)}},
                                 &failure) &&
                    load_entries(
                        z,
                        {
                            {"crc32", reinterpret_cast<void **>(&cairo_lib.crc32)},
                            {"compressBound", reinterpret_cast<void **>(&cairo_lib.compressBound)},
                            {"compress2", reinterpret_cast<void **>(&cairo_lib.compress2)},
                        },
                        &failure)
                ? 1
                : -1;
    }
    // This stands outside the first-time block, so a terminal chosen later is refused too, under
    // its own name.
    if (state < 0)
        int_error(strprintf("terminal type '%s' cannot load its drawing library (%s)",
                            current_term().name, failure.c_str()),
                  WITHOUT_CARET);
}

// Selects the option set, the units and the kind of output in the helpers that the three drivers
// share.
enum class format { png, svg, pdf };

constexpr const char *DEFAULT_FONT = "DejaVu Sans";
constexpr double DEFAULT_FONTSIZE = 10;
constexpr double FONTSIZE_MAX = 1000;
constexpr int PIXELS_MAX = 32767;       // on a side; Cairo's image limit
constexpr double PNG_AREA_MAX = 40e6;   // pixels: 160 MB of picture, as much again to encode
constexpr double PDF_INCHES_MAX = 200;  // PDF's largest page
// Pictures in pixels count 96 to the inch, so a 10 point font is 13.33 pixels high.
constexpr double PIXELS_PER_POINT = 96.0 / 72.0;
// Counted in bytes, so a name in a non-Latin script reaches it with fewer characters.
constexpr size_t FONT_NAME_LIMIT = 200;
// CAIRO_vector strokes the path when it grows this long and goes on from the pen, which bounds the
// memory that one long curve takes.
constexpr size_t PATH_LIMIT = 10000;  // path elements between strokes

// Widths in picture units: the border crisp on one pixel, the curves a little heavier.
constexpr double BORDER_WIDTH = 1.0;
constexpr double AXIS_WIDTH = 1.0;
constexpr double CURVE_WIDTH = 1.5;
constexpr double AXIS_DASH_UNIT = 1.5;
// Dash lengths in the table are multiplied by this: {4, 2} becomes 12 units drawn and 6 left
// blank.
constexpr double CURVE_DASH_UNIT = 2 * CURVE_WIDTH;
// Device units are tenths of a picture unit, counted from half the border width in.
constexpr double UNIT = 0.1;
// Device coordinate 0 thus lies at 0.5, the centre of the first pixel, and a border stroke of
// width 1 there covers exactly that pixel.
constexpr double ORIGIN = BORDER_WIDTH / 2;
// Tic length (and point symbol size) in device units.
constexpr unsigned RASTER_TIC = 80, PDF_TIC = 60;

// The settings of one driver. The size is that of a picture at scale 1; the scale entries multiply
// it without changing it here.
struct cairo_options {
    double width, height;  // png and svg: pixels; pdf: inches
    std::string font;
    double fontsize;  // points
    bool transparent;
};

const cairo_options png_defaults{640, 480, DEFAULT_FONT, DEFAULT_FONTSIZE, false};
const cairo_options svg_defaults{640, 480, DEFAULT_FONT, DEFAULT_FONTSIZE, false};
const cairo_options pdf_defaults{5, 3.5, DEFAULT_FONT, DEFAULT_FONTSIZE, false};
// The settings in force, one set for each driver, so that changing one driver's font leaves the
// others as they were. parse_options replaces a set as a whole.
cairo_options png_opts = png_defaults, svg_opts = svg_defaults, pdf_opts = pdf_defaults;

// Returns a reference to the live set: parse_options assigns through it, the others read it.
cairo_options &opts_of(format f) {
    return f == format::png ? png_opts : f == format::svg ? svg_opts : pdf_opts;
}
const char *name_of(format f) {
    return f == format::png ? "png" : f == format::svg ? "svg" : "pdf";
}

// One pen: colour parts from 0 to 1, width in picture units, and the number of entries of dash in
// use. A count of 0 is a solid line; emit_path copies the entries into an array of 8, so 8 is the
// most there can be.
struct line_style {
    double r, g, b;
    double width;
    double unit;  // of the dash lengths
    int dashes;
    double dash[8];
};

// Border, axes, then the nine plot types: the colour PostScript table.
const line_style CAIRO_styles[11] = {
    {0, 0, 0, BORDER_WIDTH, 1, 0, {}},
    {0, 0, 0, AXIS_WIDTH, AXIS_DASH_UNIT, 2, {1, 2}},
    {0, 1, 0, CURVE_WIDTH, CURVE_DASH_UNIT, 0, {}},
    {0, 0, 1, CURVE_WIDTH, CURVE_DASH_UNIT, 2, {4, 2}},
    {1, 0, 0, CURVE_WIDTH, CURVE_DASH_UNIT, 2, {2, 3}},
    {1, 0, 1, CURVE_WIDTH, CURVE_DASH_UNIT, 2, {1, 1.5}},
    {0, 1, 1, CURVE_WIDTH, CURVE_DASH_UNIT, 4, {5, 2, 1, 2}},
    {1, 1, 0, CURVE_WIDTH, CURVE_DASH_UNIT, 4, {4, 3, 1, 3}},
    {0, 0, 0, CURVE_WIDTH, CURVE_DASH_UNIT, 4, {2, 2, 2, 4}},
    {1, 0.3, 0, CURVE_WIDTH, CURVE_DASH_UNIT, 6, {2, 2, 2, 2, 2, 4}},
    {0.5, 0.5, 0.5, CURVE_WIDTH, CURVE_DASH_UNIT, 8, {2, 2, 2, 2, 2, 2, 2, 4}},
};

// Here height is the distance from one line of text to the next, and digit the mean advance of the
// ten digits. Together they give the row's character cell.
struct font_metrics {
    double ascent, descent, height, digit;  // picture units
};

// Releases both kinds of handle through the loaded entries. A unique_ptr does not call its deleter
// for null, so nothing is called at exit if the libraries were never loaded.
struct cairo_deleter {
    void operator()(cairo_t *c) const { cairo_lib.cairo_destroy(c); }
    void operator()(cairo_surface_t *s) const { cairo_lib.cairo_surface_destroy(s); }
};
using context_ptr = std::unique_ptr<cairo_t, cairo_deleter>;
using surface_ptr = std::unique_ptr<cairo_surface_t, cairo_deleter>;

// A close draws back to the subpath's move; emit_path does not read the coordinates stored with
// it.
enum class step { move, line, close };
struct path_step {
    step kind;
    double x, y;
};

// ---- Picture state (one picture at a time, of the current row) ----

format CAIRO_format = format::png;
// Set as the last act of the graphics entries. While it is false the drawing entries return at
// once, so a picture whose set-up failed takes no strokes.
bool CAIRO_picture_open = false;
// Worked back from the row's extents in begin_picture, so a scale already applied to the row is
// included.
double CAIRO_width = 0, CAIRO_height = 0;  // picture units
double CAIRO_fontsize = 0;                 // picture units
font_metrics CAIRO_font{};
// Any value but 0 turns text a quarter turn, to read upwards.
int CAIRO_ang = 0;
// 0 starts the text at the point, 1 centres it there, 2 ends it there.
int CAIRO_justify = 0;
// An index into CAIRO_styles: 0 the border, 1 the axes, 2 to 10 the plot types.
int CAIRO_style = 0;
// The strokes not yet written. They take the style in force when stroke_path runs, so the path has
// to be stroked before CAIRO_style changes.
std::vector<path_step> CAIRO_path;
size_t CAIRO_subpath = 0;  // where the current subpath's move is

// For png this lives for one picture. For pdf it lives from the first page until PDF_reset, and
// each further picture adds a page to it.
surface_ptr CAIRO_surface;  // png picture, or the pdf document
context_ptr CAIRO_cr;
// While the document is finished its end is held back, so that its dates can be mended.
bool PDF_finishing = false;
bool PDF_dated = false;  // the dates came from SOURCE_DATE_EPOCH
// Bytes already handed to the output file for this document. When finishing begins it stops
// growing, and so is the file offset of the first byte of PDF_tail.
long long PDF_written = 0;
std::string PDF_tail;
// The whole SVG text, held in memory until SVG_text writes it in one go.
std::string SVG_doc;

// The table entry of the terminal in use; sizes set through it affect that terminal alone.
term_entry &row() { return term_tbl[term]; }

// Relies on int_error not returning, so callers need no code after it.
[[noreturn]] void out_of_memory(format f) {
    int_error(strprintf("out of memory for %s picture", name_of(f)), WITHOUT_CARET);
}

// Text for the picture: a tab becomes a blank, and bytes that start no valid UTF-8 sequence
// and other control characters become U+FFFD, so that neither Cairo (which refuses a bad string for good) nor an XML
// reader can choke on a label.
std::string clean_utf8(const char *s) {
    // U+FFFD as its three UTF-8 bytes.
    static const char replacement[] = "\xEF\xBF\xBD";
    std::string out;
    while (*s) {
        int len;
        long cp = utf8_decode(s, &len);
        // Besides the ASCII controls this turns away DEL, the controls from 0x80 to 0x9F, and
        // U+FFFE and U+FFFF, which XML 1.0 does not allow in a document.
        bool ok =
            cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp != 0xFFFE && cp != 0xFFFF;
        if (cp == '\t')
            out += ' ';
        else if (ok)
            out.append(s, size_t(len));
        else
            out += replacement;
        // Bad input advances by the decoder's length too, so the loop ends only because that
        // length is at least 1.
        s += len;
    }
    return out;
}

// The result serves both as element text and inside attributes, so both kinds of quote are
// replaced as well. Bytes above 0x7F match no case and pass through, which keeps UTF-8 sequences
// whole.
std::string xml_escape(const std::string &s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c; break;
        }
    }
    return out;
}

// A number for SVG: two decimals at most, no trailing zeros.
std::string num(double v) {
    // Without this, -0.004 would print as "-0.00" and be trimmed to "-0"; it comes out as "0".
    if (std::fabs(v) < 0.005) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // "12.50" becomes "12.5", and "3.00" becomes "3." and then "3". The test for a point keeps the
    // loop away from text that has no fraction.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// At exit the font caches of Cairo and fontconfig are given back, so that a leak checker
// sees only what is really lost.
void release_font_caches() {
    // Cairo requires that none of its objects is alive when its static data are reset, so the
    // picture goes first. Fontconfig is closed last, because Cairo's font cache may hold its
    // objects.
    CAIRO_cr.reset();
    CAIRO_surface.reset();
    cairo_lib.cairo_debug_reset_static_data();
    cairo_lib.FcFini();
}

// Pixel pictures are measured as Cairo draws them, with advances rounded to whole pixels;
// vector pictures with the font's own metrics.
font_metrics measure_font(const std::string &font, double size, bool hinted) {
    // The static makes the registration happen once, at the first measurement. Handlers run in
    // reverse order of registration, so this one runs before the destructors of the globals above.
    // Callers must have gone through require_cairo, since the handler calls through cairo_lib.
    static const bool release_registered = std::atexit(release_font_caches) == 0;
    (void)release_registered;
    // Rough proportions of the size, returned when Cairo cannot make a context or gives no usable
    // measure, so that character cells do not become empty.
    font_metrics m{0.93 * size, 0.24 * size, 1.17 * size, 0.64 * size};
    // A one-pixel surface is enough, as nothing is drawn: a context is needed only to ask for
    // metrics. If the surface fails, the context made from it carries the error, so the single
    // status check below covers both.
    surface_ptr s(cairo_lib.cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    context_ptr cr(cairo_lib.cairo_create(s.get()));
    if (cairo_lib.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) return m;
    // With metric hinting off, advances keep their fractions, as suits a picture that may be shown
    // at any magnification. Cairo copies the options, so they can be destroyed straight away.
    if (!hinted) {
        cairo_font_options_t *fo = cairo_lib.cairo_font_options_create();
        cairo_lib.cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_lib.cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        cairo_lib.cairo_set_font_options(cr.get(), fo);
        cairo_lib.cairo_font_options_destroy(fo);
    }
    cairo_lib.cairo_select_font_face(cr.get(), font.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                     CAIRO_FONT_WEIGHT_NORMAL);
    cairo_lib.cairo_set_font_size(cr.get(), size);
    cairo_font_extents_t fe;
    cairo_lib.cairo_font_extents(cr.get(), &fe);
    cairo_text_extents_t te;
    // Ten digits are measured at once and the advance divided by ten below, which evens out digits
    // of different widths.
    cairo_lib.cairo_text_extents(cr.get(), "0123456789", &te);
    // Written as !(x > 0) so that a NaN also leads to the fallback.
    if (cairo_lib.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS || !(fe.height > 0) ||
        !(te.x_advance > 0))
        return m;
    return {fe.ascent, fe.descent, fe.height, te.x_advance / 10};
}

// From points to the picture's own unit: 10 points stay 10 for pdf and become 13.33 pixels for png
// and svg.
double font_units(format f, double points) {
    return f == format::pdf ? points : points * PIXELS_PER_POINT;
}

// The bounds are tested before rounding, because llround has no defined result for a value outside
// long long. A NaN fails the first comparison and gives lo.
long long clamp_round(double d, long long lo, long long hi) {
    if (!(d > double(lo))) return lo;
    if (d >= double(hi)) return hi;
    return std::llround(d);
}

// Device extent of a picture of the given length in picture units (0 when it is empty).
unsigned device_extent(double length) {
    // Lengths below one unit, and NaN, count as empty. Otherwise 640 pixels give (640 - 1) / 0.1 =
    // 6390 steps and so 6391 positions, 0 to 6390.
    if (!(length >= 1)) return 0;
    return unsigned(clamp_round((length - BORDER_WIDTH) / UNIT, 0, 100000000)) + 1;
}
// The inverse of device_extent: 6391 gives 6390 * 0.1 + 1 = 640.
double picture_extent(unsigned device) { return device == 0 ? 0 : (device - 1) * UNIT + 1; }

// The picture's size in picture units, at the given size factors.
void picture_size(format f, double xs, double ys, double *w, double *h) {
    // A pdf of 5 by 3.5 inches at scale 1 is 360 by 252 points and keeps fractions. Pixel sizes
    // are rounded to whole numbers; the bound of 2^40 keeps an enormous scale factor within range,
    // and still far above the limits that the scale entries then test.
    const cairo_options &o = opts_of(f);
    if (f == format::pdf) {
        *w = o.width * 72 * xs;
        *h = o.height * 72 * ys;
    } else {
        *w = double(clamp_round(o.width * xs, 0, 1LL << 40));
        *h = double(clamp_round(o.height * ys, 0, 1LL << 40));
    }
}

// The row's character and tic sizes follow the font; its picture size the options.
void set_row_sizes(format f) {
    // Needed here as well as in parse_options, since the init entries come straight to this
    // function.
    require_cairo();
    const cairo_options &o = opts_of(f);
    double size = font_units(f, o.fontsize);
    font_metrics m = measure_font(o.font, size, f == format::png);
    term_entry &t = row();
    // In device units: a line height of 15 pixels gives 150. The lower bound of 1 keeps a tiny
    // font from giving a zero cell.
    t.v_char = unsigned(clamp_round(m.height / UNIT, 1, 100000000));
    t.h_char = unsigned(clamp_round(m.digit / UNIT, 1, 100000000));
    t.v_tic = t.h_tic = f == format::pdf ? PDF_TIC : RASTER_TIC;
    double w, h;
    // Always at scale 1, so this undoes an earlier scaling of the row; the scale entries have to
    // be called after it.
    picture_size(f, 1, 1, &w, &h);
    t.xmax = device_extent(w);
    t.ymax = device_extent(h);
}

// ---- Options ----

void write_options(format f) {
    // The settings are written as option text that parse_options accepts. Only the png branch
    // there can turn transparent on, so the word does not appear for the others.
    const cairo_options &o = opts_of(f);
    term_options =
        strprintf("size %g,%g font \"%s\" %g", o.width, o.height, o.font.c_str(), o.fontsize);
    if (o.transparent) term_options += " transparent";
}

// A value as the option text will show it, so that the saved line loads back the same one.
double as_written(double v) { return std::strtod(strprintf("%g", v).c_str(), nullptr); }

// The name is put between double quotes in the option text and between single quotes in the SVG
// font list, so it may hold neither kind, nor a backslash.
bool valid_font_name(const std::string &name) {
    if (name.empty() || name.size() > FONT_NAME_LIMIT) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '\\') return false;
    // Cleaning changes a string only where it holds something unacceptable, so an unchanged result
    // proves the name valid.
    return clean_utf8(name.c_str()) == name;
}

// After a font name this tells the next option from a font size, so that `font "X" size 800,600`
// does not try to evaluate `size` as a number.
bool is_option_word(int t) {
    return almost_equals(t, "s$ize") || almost_equals(t, "f$ont") ||
           almost_equals(t, "t$ransparent");
}

void parse_options(format f) {
    // Done first, so that a missing library is reported before any setting has changed.
    require_cairo();
    // The text of the settings in force stands until the new ones are all read.
    write_options(f);
    const char *syntax =
        f == format::png   ? "expecting [size <width>,<height>] [font \"<name>\" <size>] "
                             "[transparent]"
        : f == format::svg ? "expecting [size <width>,<height>] [font \"<name>\" <size>]"
                           : "expecting [size <width>,<height> in inches] "
                             "[font \"<name>\" <size>]";
    // Starts from the defaults, not from the settings in force: `size 800,600` alone also puts the
    // font back to the default name and 10 points.
    cairo_options n = f == format::png   ? png_defaults
                      : f == format::svg ? svg_defaults
                                         : pdf_defaults;
    while (!END_OF_COMMAND()) {
        if (almost_equals(c_token, "s$ize")) {
            c_token++;
            // real_expression moves c_token past the number, so its start is kept to place an
            // error message on it.
            int at = c_token;
            double w = real_expression();
            if (!equals(c_token, ",")) int_error(syntax, c_token);
            c_token++;
            double h = real_expression();
            if (f == format::pdf) {
                // Rounded before the check, so that the value tested is the very one stored and
                // shown. The comparisons are written so that a NaN fails them.
                w = as_written(w);
                h = as_written(h);
                if (!(w > 0 && w <= PDF_INCHES_MAX && h > 0 && h <= PDF_INCHES_MAX))
                    int_error(
                        strprintf("pdf size must be above 0 and at most %g inches", PDF_INCHES_MAX),
                        at);
            } else {
                // Fractions are cut off: 640.9 becomes 640, while 0.5 becomes 0 and is refused.
                // checked_int must accept the value before it is compared as an integer.
                int32_t wi, hi;
                if (!checked_int(std::trunc(w), &wi) || !checked_int(std::trunc(h), &hi) ||
                    wi < 1 || hi < 1 || wi > PIXELS_MAX || hi > PIXELS_MAX)
                    int_error(
                        strprintf("%s size must be from 1 to %d pixels", name_of(f), PIXELS_MAX),
                        at);
                w = wi;
                h = hi;
            }
            n.width = w;
            n.height = h;
        } else if (almost_equals(c_token, "f$ont")) {
            c_token++;
            if (END_OF_COMMAND() || !isstring(c_token)) int_error(syntax, c_token);
            std::string name = token_unquoted(c_token);
            if (!valid_font_name(name))
                int_error("font name must be UTF-8 text without quotes or backslashes", c_token);
            n.font = name;
            c_token++;
            // The size is optional: at the end of the command or before another option word the
            // default stays.
            if (!END_OF_COMMAND() && !is_option_word(c_token)) {
                int at = c_token;
                double size = as_written(real_expression());
                if (size > FONTSIZE_MAX)
                    int_error(strprintf("font size must be at most %g points", FONTSIZE_MAX), at);
                // Non-positive sizes (and NaN) are ignored.
                if (size > 0) n.fontsize = size;
            }
        } else if (f == format::png && almost_equals(c_token, "t$ransparent")) {
            n.transparent = true;
            c_token++;
        } else {
            int_error(syntax, c_token);
        }
    }
    // Reached only when the whole line was read, because int_error does not return; a faulty line
    // leaves the old settings in place. The assignment comes before set_row_sizes and
    // write_options, as both read the settings through opts_of.
    opts_of(f) = n;
    set_row_sizes(f);
    write_options(f);
}

// ---- Output ----

bool output_is_screen() { return isatty(term_output_fd()) == 1; }

// Called by the png and pdf drivers, whose output is binary. SVG is text and may go to a screen.
void refuse_screen(format f) {
    if (output_is_screen())
        int_error(strprintf("%s output cannot go to a terminal screen; use 'set output' to "
                            "name a file",
                            name_of(f)),
                  WITHOUT_CARET);
}

// Replaces whatever the output holds by one whole picture. A pipe cannot be rewound: there
// the pictures follow one another.
void write_whole(const std::string &data) {
    // When this reports success the output already holds the new picture and nothing is left to
    // do. The rest is the fallback of rewriting the open file in place.
    if (term_replace_output(data)) return;
    // Bytes still in the stdio buffer go out before the file is cut; the descriptor is about to be
    // used directly, behind the stream's back.
    std::fflush(outfile);
    struct stat st;
    int fd = term_output_fd();
    // Only a regular file is rewound and emptied. For anything else the data are simply added.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (std::fseek(outfile, 0, SEEK_SET) == 0) {
            if (ftruncate(fd, 0) != 0) {
                // A file that cannot be shortened keeps a tail; the picture still comes first.
            }
        }
    }
    std::fwrite(data.data(), 1, data.size(), outfile);
    std::fflush(outfile);
}

cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length) {
    // Cairo is a C library, so an exception must not pass through its frames; lack of memory is
    // returned as a status instead.
    try {
        static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    } catch (const std::bad_alloc &) { return CAIRO_STATUS_NO_MEMORY; }
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t write_to_output(void *, const unsigned char *data, unsigned int length) {
    // The finishing bytes are not counted in PDF_written, which mend_pdf_dates needs as the offset
    // where the tail begins.
    if (PDF_finishing) return append_to_string(&PDF_tail, data, length);
    // A short write is returned to Cairo as an error, which puts the surface into an error state.
    if (std::fwrite(data, 1, length, outfile) != length) return CAIRO_STATUS_WRITE_ERROR;
    PDF_written += length;
    return CAIRO_STATUS_SUCCESS;
}

// Cairo 1.16 writes dates that it was given without their "D:" prefix. The information
// dictionary comes just before the cross-reference table, in the document's end: the prefix
// goes in there, and the offsets of the objects after it move by as much. Anything not laid
// out as expected is left as it is.
void mend_pdf_dates(std::string &tail, long long start) {
    // start is the file offset of tail[0]. The offsets in the cross-reference table count from the
    // start of the file, while the positions gathered here count from the start of tail.
    std::vector<size_t> at;  // insertion points in tail
    for (const char *key : {"/CreationDate (", "/ModDate ("}) {
        size_t p = tail.find(key);
        if (p == std::string::npos) continue;
        p += std::strlen(key);
        // A date that already has its prefix, or does not begin with a digit, is left out, so the
        // function does nothing where there is nothing to mend.
        if (tail.compare(p, 2, "D:") != 0 && p < tail.size() && tail[p] >= '0' && tail[p] <= '9')
            at.push_back(p);
    }
    if (at.empty()) return;
    // The order matters twice: at.back() must be the last insertion for the test against xref, and
    // the insertions at the end run from back to front.
    std::sort(at.begin(), at.end());
    size_t xref = tail.rfind("\nxref\n");
    size_t startxref = tail.rfind("startxref\n");
    // All insertions must lie before the table; the table itself then keeps its layout.
    if (xref == std::string::npos || startxref == std::string::npos || xref < at.back()) return;
    // Counts two bytes for each prefix that goes in before the offset. With insertions at file
    // offsets 5000 and 5040, an object at 4900 stays, one at 5020 moves to 5022 and one at 5100 to
    // 5104.
    auto shift = [&](long long offset) {
        long long n = 0;
        for (size_t p : at)
            if (start + static_cast<long long>(p) < offset) n += 2;
        return n;
    };
    // Skips the six characters of "\nxref\n" to the line holding the first object number and the
    // count of entries.
    size_t line = xref + 6;
    size_t end_of_line = tail.find('\n', line);
    if (end_of_line == std::string::npos) return;
    long first = 0, count = 0;
    if (std::sscanf(tail.c_str() + line, "%ld %ld", &first, &count) != 2 || count < 0) return;
    size_t entry = end_of_line + 1;
    // PDF fixes each entry at 20 bytes: ten digits of offset, a blank, five of generation, a
    // blank, the letter n or f, and a two-character line end. The letter is therefore at position
    // 17.
    if (entry + size_t(count) * 20 > tail.size()) return;
    for (long i = 0; i < count; i++, entry += 20) {
        if (tail[entry + 17] != 'n') continue;  // free entries keep their link
        long long offset = std::strtoll(tail.c_str() + entry, nullptr, 10);
        char digits[16];
        // Zero-padded to ten digits, the width of the field, so the replacement keeps the length
        // and the positions worked out earlier stay valid.
        std::snprintf(digits, sizeof digits, "%010lld", offset + shift(offset));
        tail.replace(entry, 10, digits, 10);
    }
    // Skips the ten characters of "startxref\n". The number there is the table's own offset and
    // moves like the others.
    size_t number = startxref + 10;
    size_t number_end = tail.find_first_not_of("0123456789", number);
    if (number_end == std::string::npos || number_end == number) return;
    long long x = std::strtoll(tail.c_str() + number, nullptr, 10);
    // This number may grow by a digit, which is harmless to the insertions, because they lie
    // before the table.
    tail.replace(number, number_end - number, std::to_string(x + shift(x)));
    // Done last and from the back: every position used above refers to the text without prefixes,
    // and a later insertion does not move an earlier one.
    for (auto it = at.rbegin(); it != at.rend(); ++it) tail.insert(*it, "D:");
}

void svg_append(const std::string &s) {
    // Turns an allocation failure into the terminal's own error message.
    try {
        SVG_doc += s;
    } catch (const std::bad_alloc &) { out_of_memory(format::svg); }
}

// ---- PNG ----

void put_chunk(std::string &out, const char *type, const std::string &body) {
    // PNG stores numbers with the highest byte first: 640 is written as 00 00 02 80.
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
    };
    // The length counts the body only, whereas the checksum below covers the four type letters as
    // well; hence the joined string.
    be32(uint32_t(body.size()));
    std::string typed = std::string(type, 4) + body;
    out += typed;
    be32(uint32_t(
        cairo_lib.crc32(0, reinterpret_cast<const Bytef *>(typed.data()), uInt(typed.size()))));
}

// The image as a PNG file. Every row is filtered by its difference from the row above, which
// leaves mostly zeros in a plot, and deflated at a quick level: several times faster than a
// general encoder trying every filter, for files of much the same size.
bool encode_png(cairo_surface_t *s, bool alpha, std::string &out) {
    const int w = cairo_lib.cairo_image_surface_get_width(s),
              h = cairo_lib.cairo_image_surface_get_height(s);
    const int stride = cairo_lib.cairo_image_surface_get_stride(s);
    const unsigned char *data = cairo_lib.cairo_image_surface_get_data(s);
    // False stands for every failure, running out of memory included; the caller reports them
    // alike.
    if (!data || w <= 0 || h <= 0) return false;
    const size_t channels = alpha ? 4 : 3, row = size_t(w) * channels;
    try {
        // One more byte per row holds the filter number: 640 by 480 in RGB takes 480 * 1921 =
        // 922080 bytes.
        std::string raw(size_t(h) * (row + 1), '\0');
        // The row above the first one counts as zeros, as PNG defines it, so the first row is
        // stored as it is.
        std::vector<unsigned char> prev(row, 0), cur(row);
        for (int y = 0; y < h; y++) {
            // Rows are found by the stride, which Cairo may make larger than the width times four.
            const uint32_t *px = reinterpret_cast<const uint32_t *>(data + size_t(y) * stride);
            for (int x = 0; x < w; x++) {
                uint32_t v = px[x];
                // Cairo stores a pixel as one 32-bit word in the machine's byte order with alpha
                // on top, so shifting the word works on either byte order. Without alpha the top
                // byte has no meaning and is not written.
                unsigned a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
                unsigned char *c = &cur[size_t(x) * channels];
                if (alpha) {
                    // Cairo keeps colours multiplied by their alpha; PNG does not.
                    if (a != 0 && a != 255) {
                        // Half of a is added to round to nearest: with a = 128, a stored 64 gives
                        // (16320 + 64) / 128 = 128. Alpha 0 is left out to avoid dividing by zero,
                        // and at 255 there is nothing to undo.
                        r = (r * 255 + a / 2) / a;
                        g = (g * 255 + a / 2) / a;
                        b = (b * 255 + a / 2) / a;
                    }
                    c[3] = static_cast<unsigned char>(a);
                }
                c[0] = static_cast<unsigned char>(r);
                c[1] = static_cast<unsigned char>(g);
                c[2] = static_cast<unsigned char>(b);
            }
            char *dst = &raw[size_t(y) * (row + 1)];
            dst[0] = 2;  // filter "up"
            // The difference is taken modulo 256, as the filter requires: 3 above which stood 5 is
            // stored as 254, and a reader adds 5 to get 3 again.
            for (size_t i = 0; i < row; i++) dst[i + 1] = char(cur[i] - prev[i]);
            // The finished row becomes the row above. What cur then holds is old, but the next
            // pass overwrites all of it.
            prev.swap(cur);
        }
        // The worst-case size for the input. compress2 takes the capacity in size and leaves the
        // real length there, to which packed is cut afterwards.
        uLongf size = cairo_lib.compressBound(uLong(raw.size()));
        std::string packed(size, '\0');
        if (cairo_lib.compress2(reinterpret_cast<Bytef *>(packed.data()), &size,
                                reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()),
                                3) != Z_OK)
            return false;
        packed.resize(size);
        std::string ihdr;
        for (uint32_t v : {uint32_t(w), uint32_t(h)})
            for (int shift = 24; shift >= 0; shift -= 8) ihdr += char((v >> shift) & 0xFF);
        ihdr += std::string("\x08", 1);    // 8 bits per sample
        ihdr += char(alpha ? 6 : 2);       // RGBA or RGB
        // The length is given explicitly, since a zero byte would end an ordinary C string.
        ihdr += std::string("\0\0\0", 3);  // deflate, adaptive filters, no interlace
        // The eight-byte signature; assign also drops whatever out held before.
        out.assign("\x89PNG\r\n\x1a\n", 8);
        put_chunk(out, "IHDR", ihdr);
        put_chunk(out, "IDAT", packed);
        put_chunk(out, "IEND", "");
    } catch (const std::bad_alloc &) { return false; }
    return true;
}

// ---- Paths ----

double surface_x(unsigned x) {
    // Device 100 lies at 0.5 + 10 = 10.5 picture units.
    double v = ORIGIN + x * UNIT;
    return v > 1e6 ? 1e6 : v;  // far beyond any picture; Cairo's fixed point ends at 2^23
}
double surface_y(unsigned y) {
    // Device y runs upwards and picture y downwards, hence the subtraction: in a picture 480 high,
    // device 0 lies at 479.5 and device 4790 at 0.5.
    double v = CAIRO_height - ORIGIN - y * UNIT;
    return v < -1e6 ? -1e6 : v;
}

// Border and axes land on pixel centres, so that they stay crisp one-pixel lines.
double snap(double v) {
    // Curves keep their exact place, since moving them by part of a pixel would make them uneven,
    // and PDF has no pixels. For the rest, device 105 at 11.0 goes to 11.5.
    if (CAIRO_format == format::pdf || CAIRO_style > 1) return v;
    return std::floor(v) + 0.5;
}

void set_source(cairo_t *cr, const line_style &s) {
    cairo_lib.cairo_set_source_rgb(cr, s.r, s.g, s.b);
}

std::string svg_colour(double r, double g, double b) {
    // Each part is scaled and rounded: 0.5 * 255 = 127.5 becomes 128, so the grey style is
    // #808080.
    return strprintf("#%02x%02x%02x", int(std::lround(r * 255)), int(std::lround(g * 255)),
                     int(std::lround(b * 255)));
}

// Ends and corners: the border is square-ended with mitred corners, so that its corners are
// whole pixels in every renderer; curves are round, dashes cut square.
enum class cap { butt, square, round };

// Writes one path in a style: an SVG element, or a Cairo stroke.
void emit_path(const std::vector<path_step> &path, const line_style &s, bool dashed, cap c) {
    if (CAIRO_format == format::svg) {
        std::string d;
        for (const path_step &p : path) {
            if (p.kind == step::close)
                d += "Z";
            else
                d += (p.kind == step::move ? "M" : "L") + num(p.x) + " " + num(p.y);
        }
        std::string e = "<path d=\"" + d + "\" fill=\"none\" stroke=\"" +
                        svg_colour(s.r, s.g, s.b) + "\" stroke-width=\"" + num(s.width) +
                        "\" stroke-linejoin=\"" + (c == cap::square ? "miter" : "round") +
                        "\" stroke-linecap=\"" +
                        (c == cap::butt     ? "butt"
                         : c == cap::square ? "square"
                                            : "round") +
                        "\"";
        // The style {4, 2} with unit 3 is written as "12 6".
        if (dashed) {
            e += " stroke-dasharray=\"";
            for (int i = 0; i < s.dashes; i++) e += (i ? " " : "") + num(s.dash[i] * s.unit);
            e += "\"";
        }
        svg_append(e + "/>\n");
        return;
    }
    // For png and pdf without a context the path is dropped silently.
    if (!CAIRO_cr) return;
    cairo_t *cr = CAIRO_cr.get();
    cairo_lib.cairo_new_path(cr);
    for (const path_step &p : path) {
        if (p.kind == step::move)
            cairo_lib.cairo_move_to(cr, p.x, p.y);
        else if (p.kind == step::line)
            cairo_lib.cairo_line_to(cr, p.x, p.y);
        else
            cairo_lib.cairo_close_path(cr);
    }
    set_source(cr, s);
    cairo_lib.cairo_set_line_width(cr, s.width);
    cairo_lib.cairo_set_line_join(cr,
                                  c == cap::square ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
    cairo_lib.cairo_set_line_cap(cr, c == cap::butt     ? CAIRO_LINE_CAP_BUTT
                                     : c == cap::square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_ROUND);
    double dash[8];
    // A count of 0 is passed on to cairo_set_dash, which switches dashing off. The context
    // remembers its pattern, so leaving the call out would draw a solid line with the previous
    // dashes.
    int n = dashed ? s.dashes : 0;
    for (int i = 0; i < n; i++) dash[i] = s.dash[i] * s.unit;
    cairo_lib.cairo_set_dash(cr, dash, n, 0);
    cairo_lib.cairo_stroke(cr);
}

// Strokes the path collected so far; with keep_pen the next stroke goes on from the pen.
void stroke_path(bool keep_pen = false) {
    if (CAIRO_path.empty()) return;
    // A path of moves alone would give an empty element in an SVG, so it is not emitted, only
    // cleared.
    bool drawn = false;
    for (const path_step &p : CAIRO_path)
        if (p.kind != step::move) drawn = true;
    // A copy, because the vector is cleared before the pen position is used again.
    const path_step pen = CAIRO_path.back();
    if (drawn) {
        const line_style &s = CAIRO_styles[CAIRO_style];
        // Dashes end square-cut so that their pattern stays exact.
        const bool dashed = s.dashes > 0;
        // Dashes take precedence: a dashed style gets butt ends whatever its number. Of the solid
        // ones, the border gets square ends and the others round.
        emit_path(CAIRO_path, s, dashed,
                  dashed             ? cap::butt
                  : CAIRO_style == 0 ? cap::square
                                     : cap::round);
    }
    CAIRO_path.clear();
    CAIRO_subpath = 0;
    if (keep_pen && pen.kind != step::close) CAIRO_path.push_back({step::move, pen.x, pen.y});
}

void path_push(const path_step &p) {
    // The vector may have to grow here; a failure ends as the terminal's error.
    try {
        CAIRO_path.push_back(p);
    } catch (const std::bad_alloc &) { out_of_memory(CAIRO_format); }
}

void dot(double x, double y, double radius) {
    const line_style &s = CAIRO_styles[CAIRO_style];
    if (CAIRO_format == format::svg) {
        svg_append("<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(radius) +
                   "\" fill=\"" + svg_colour(s.r, s.g, s.b) + "\"/>\n");
    } else if (CAIRO_cr) {
        cairo_t *cr = CAIRO_cr.get();
        // An arc would otherwise be joined by a line to any current point left in the context.
        cairo_lib.cairo_new_path(cr);
        cairo_lib.cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
        set_source(cr, s);
        cairo_lib.cairo_fill(cr);
    }
}

// ---- Pictures ----

void begin_picture(format f) {
    require_cairo();
    CAIRO_format = f;
    // Closed until the driver's own graphics entry has finished, as an error may leave at any step
    // before that.
    CAIRO_picture_open = false;
    CAIRO_path.clear();
    CAIRO_subpath = 0;
    CAIRO_style = 0;
    CAIRO_ang = 0;
    CAIRO_justify = 0;
    const term_entry &t = row();
    // Read back from the row rather than from the options, so that the scale set by the last scale
    // entry takes effect.
    CAIRO_width = picture_extent(t.xmax);
    CAIRO_height = picture_extent(t.ymax);
    if (CAIRO_width <= 0 || CAIRO_height <= 0)
        int_error("picture has no area at this size; check 'set size'", WITHOUT_CARET);
    const cairo_options &o = opts_of(f);
    // Measured afresh for each picture, since the other drivers share these variables and may have
    // changed them.
    CAIRO_fontsize = font_units(f, o.fontsize);
    CAIRO_font = measure_font(o.font, CAIRO_fontsize, f == format::png);
}

void set_font(cairo_t *cr) {
    const cairo_options &o = opts_of(CAIRO_format);
    cairo_lib.cairo_select_font_face(cr, o.font.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                     CAIRO_FONT_WEIGHT_NORMAL);
    cairo_lib.cairo_set_font_size(cr, CAIRO_fontsize);
}

// PDF's dates come from SOURCE_DATE_EPOCH when it is set, so a script gives the same bytes.
void set_pdf_dates(cairo_surface_t *s) {
    cairo_lib.cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "trelvix");
    const char *sde = std::getenv("SOURCE_DATE_EPOCH");
    if (!sde) return;
    char *end = nullptr;
    // strtoll reports overflow only through errno, and does not clear it on success.
    errno = 0;
    long long v = std::strtoll(sde, &end, 10);
    // The whole text must be one number: an empty value, "12x" or one out of range is ignored and
    // the dates are left to Cairo.
    if (end == sde || *end != '\0' || errno != 0) return;
    std::time_t when = static_cast<std::time_t>(v);
    std::tm tm{};
    // Null when the year does not fit into a tm.
    if (!gmtime_r(&when, &tm)) return;
    char iso[64];
    if (std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0) return;
    // The value 0 gives 1970-01-01T00:00:00Z. Both dates get the same text, and PDF_dated then
    // tells PDF_reset to run mend_pdf_dates.
    cairo_lib.cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, iso);
    cairo_lib.cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_MOD_DATE, iso);
    PDF_dated = true;
}

void end_picture() {
    // The last curve is still only collected at this point; without this stroke it would be
    // missing from the picture.
    stroke_path();
    CAIRO_picture_open = false;
}

}  // namespace

// ---- png ----

void PNG_options() { parse_options(format::png); }

void PNG_init() {
    // Refused before the output is reopened, so that a screen is not touched.
    refuse_screen(format::png);
    reopen_binary();
    set_row_sizes(format::png);
}

int PNG_scale(double xs, double ys) {
    double w, h;
    picture_size(format::png, xs, ys, &w, &h);
    // Both limits are needed: 32767 pixels on each side would pass the first two tests with over a
    // thousand million pixels. The checks come before the row changes, so a refused scale leaves
    // it as it was.
    if (w > PIXELS_MAX || h > PIXELS_MAX || w * h > PNG_AREA_MAX)
        int_error(
            strprintf("png picture of %.0f x %.0f pixels is too large; check 'set size'", w, h),
            WITHOUT_CARET);
    row().xmax = device_extent(w);
    row().ymax = device_extent(h);
    return 1;
}

void PNG_graphics() {
    // Drops a picture that an error left open; unlike a pdf page it is not written.
    CAIRO_cr.reset();
    CAIRO_surface.reset();
    begin_picture(format::png);
    const bool transparent = png_opts.transparent;
    // The sizes are whole numbers, but picture_extent reaches them through 0.1. The double nearest
    // to 0.1 lies slightly above it, so the product does not fall below the whole number and int()
    // does not lose a pixel.
    surface_ptr s(
        cairo_lib.cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                             int(CAIRO_width), int(CAIRO_height)));
    context_ptr cr(cairo_lib.cairo_create(s.get()));
    if (cairo_lib.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) out_of_memory(format::png);
    // A new image is all zeros, which is black without an alpha channel and fully transparent with
    // one. Only the first case needs painting.
    if (!transparent) {
        cairo_lib.cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_lib.cairo_paint(cr.get());
    }
    set_font(cr.get());
    // The globals take the handles only after everything has succeeded; on an error the local ones
    // free themselves.
    CAIRO_surface = std::move(s);
    CAIRO_cr = std::move(cr);
    CAIRO_picture_open = true;
}

void PNG_text() {
    if (!CAIRO_picture_open || !CAIRO_surface) return;
    end_picture();
    CAIRO_cr.reset();
    std::string data;
    // Cairo asks for this before the pixels are read directly, as drawing may still be pending.
    cairo_lib.cairo_surface_flush(CAIRO_surface.get());
    bool ok = encode_png(CAIRO_surface.get(), png_opts.transparent, data);
    // Freed before the error is raised and before writing, so the image does not outlive a failure
    // or take up memory longer than needed.
    CAIRO_surface.reset();
    if (!ok) out_of_memory(format::png);
    write_whole(data);
}

void PNG_reset() {
    // An unfinished picture is thrown away here, not written.
    CAIRO_cr.reset();
    CAIRO_surface.reset();
    CAIRO_picture_open = false;
    CAIRO_path.clear();
}

// ---- svg ----

void SVG_options() { parse_options(format::svg); }

// Neither the screen test nor the binary reopening of the other two drivers is done for this text
// format.
void SVG_init() { set_row_sizes(format::svg); }

int SVG_scale(double xs, double ys) {
    double w, h;
    picture_size(format::svg, xs, ys, &w, &h);
    // There is no limit on the area as for png, because no pixels are held in memory.
    if (w > PIXELS_MAX || h > PIXELS_MAX)
        int_error(
            strprintf("svg picture of %.0f x %.0f pixels is too large; check 'set size'", w, h),
            WITHOUT_CARET);
    row().xmax = device_extent(w);
    row().ymax = device_extent(h);
    return 1;
}

void SVG_graphics() {
    // Removes the remains of a picture that was begun but not ended.
    SVG_doc.clear();
    begin_picture(format::svg);
    const std::string w = num(CAIRO_width), h = num(CAIRO_height);
    // The viewBox equals the size, so one unit of the path coordinates is one pixel. The white
    // rectangle is the background, and xml:space keeps runs of blanks in labels as they are.
    svg_append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
               w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h + "\" font-family=\"'" +
               xml_escape(svg_opts.font) + "', sans-serif\" font-size=\"" +
               strprintf("%g", CAIRO_fontsize) +
               "\" xml:space=\"preserve\">\n<desc>Produced by trelvix</desc>\n"
               "<rect width=\"" +
               w + "\" height=\"" + h + "\" fill=\"white\"/>\n");
    CAIRO_picture_open = true;
}

void SVG_text() {
    if (!CAIRO_picture_open) return;
    // Must come before the closing tag, since it may still append the last path.
    end_picture();
    svg_append("</svg>\n");
    write_whole(SVG_doc);
    SVG_doc.clear();
    // clear alone would keep the capacity of a large picture allocated.
    SVG_doc.shrink_to_fit();
}

void SVG_reset() {
    SVG_doc.clear();
    SVG_doc.shrink_to_fit();
    CAIRO_picture_open = false;
    CAIRO_path.clear();
}

// ---- pdf ----

void PDF_options() { parse_options(format::pdf); }

void PDF_init() {
    refuse_screen(format::pdf);
    reopen_binary();
    set_row_sizes(format::pdf);
    // Leaves no document open, so that the next PDF_graphics starts one.
    CAIRO_cr.reset();
    CAIRO_surface.reset();
}

int PDF_scale(double xs, double ys) {
    double w, h;
    picture_size(format::pdf, xs, ys, &w, &h);
    // 200 inches are 14400 points on a side.
    if (w > PDF_INCHES_MAX * 72 || h > PDF_INCHES_MAX * 72)
        int_error(strprintf("pdf page of %.0f x %.0f points is too large; check 'set size'", w, h),
                  WITHOUT_CARET);
    row().xmax = device_extent(w);
    row().ymax = device_extent(h);
    return 1;
}

void PDF_graphics() {
    // A picture that an error left open keeps its page.
    if (CAIRO_picture_open) PDF_text();
    begin_picture(format::pdf);
    // The first picture creates the document; later ones add pages to it.
    if (!CAIRO_surface) {
        // The closure is null because write_to_output takes its destination from the globals.
        surface_ptr s(cairo_lib.cairo_pdf_surface_create_for_stream(write_to_output, nullptr,
                                                                    CAIRO_width, CAIRO_height));
        if (cairo_lib.cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
            out_of_memory(format::pdf);
        // The byte count and the date mark belong to one document and start anew with it.
        PDF_written = 0;
        PDF_dated = false;
        set_pdf_dates(s.get());
        context_ptr cr(cairo_lib.cairo_create(s.get()));
        if (cairo_lib.cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) out_of_memory(format::pdf);
        CAIRO_surface = std::move(s);
        CAIRO_cr = std::move(cr);
    } else {
        // Cairo accepts a new page size only before anything is drawn on the page. The previous
        // page was ended in PDF_text, so pages may differ in size.
        cairo_lib.cairo_pdf_surface_set_size(CAIRO_surface.get(), CAIRO_width, CAIRO_height);
    }
    // The context lasts for the whole document, while the font may have been changed between
    // pages.
    set_font(CAIRO_cr.get());
    CAIRO_picture_open = true;
}

void PDF_text() {
    if (!CAIRO_picture_open || !CAIRO_cr) return;
    end_picture();
    // Ends the page and leaves a blank one. The document as a whole is complete only after
    // PDF_reset.
    cairo_lib.cairo_show_page(CAIRO_cr.get());
    std::fflush(outfile);
}

void PDF_reset() {
    if (CAIRO_picture_open) PDF_text();
    CAIRO_cr.reset();
    if (CAIRO_surface) {
        PDF_tail.clear();
        // While this is set, all that Cairo still writes goes into PDF_tail. The surface is
        // finished explicitly inside this stretch, so that destroying it afterwards has nothing
        // more to write to the file.
        PDF_finishing = true;
        cairo_lib.cairo_surface_finish(CAIRO_surface.get());
        PDF_finishing = false;
        CAIRO_surface.reset();
        // Needs PDF_written as it stood when finishing began, and must run before the tail is
        // written.
        if (PDF_dated) mend_pdf_dates(PDF_tail, PDF_written);
        std::fwrite(PDF_tail.data(), 1, PDF_tail.size(), outfile);
        PDF_tail.clear();
        PDF_tail.shrink_to_fit();
    }
    std::fflush(outfile);
    CAIRO_path.clear();
}

// ---- Drawing ----

void CAIRO_linetype(int type) {
    if (!CAIRO_picture_open) return;
    // Comes before the change, so that what was collected is drawn in the old style.
    stroke_path();
    if (type < -2) type = -2;
    // The border type -2 gives 0, the axes -1 give 1, and types from 0 on repeat after nine: 0
    // gives 2, 8 gives 10 and 9 gives 2 again. The clamp above keeps the index from going
    // negative.
    CAIRO_style = type % 9 + 2;
}

void CAIRO_move(unsigned int x, unsigned int y) {
    if (!CAIRO_picture_open) return;
    path_step p{step::move, snap(surface_x(x)), snap(surface_y(y))};
    if (!CAIRO_path.empty() && CAIRO_path.back().kind == step::move) {
        CAIRO_path.back() = p;  // a move replaces a move
    } else {
        path_push(p);
    }
    // Holds in both cases, as the move is now the last step.
    CAIRO_subpath = CAIRO_path.size() - 1;
}

void CAIRO_vector(unsigned int x, unsigned int y) {
    if (!CAIRO_picture_open) return;
    double sx = snap(surface_x(x)), sy = snap(surface_y(y));
    if (CAIRO_path.empty() || CAIRO_path.back().kind == step::close) {
        // Drawing without a move starts at the device origin.
        path_push({step::move, snap(surface_x(0)), snap(surface_y(0))});
        CAIRO_subpath = CAIRO_path.size() - 1;
    }
    // A reference into the vector: it must not be used after a push, which may move the elements.
    // The pushes below therefore take sx and sy.
    const path_step &start = CAIRO_path[CAIRO_subpath];
    // A polyline back to its start is closed, so its last corner is joined like the others.
    if (CAIRO_path.size() - CAIRO_subpath >= 3 && sx == start.x && sy == start.y) {
        // At least a move and two lines must come before, as in a triangle; after a single line
        // the way back is an ordinary line. The move that follows lets further drawing go on from
        // the same point.
        path_push({step::close, sx, sy});
        path_push({step::move, sx, sy});
        CAIRO_subpath = CAIRO_path.size() - 1;
    } else {
        path_push({step::line, sx, sy});
    }
    // Keeps the pen as the first move of the new path, so the curve goes on without a gap.
    if (CAIRO_path.size() >= PATH_LIMIT) stroke_path(true);
}

void CAIRO_put_text(unsigned int x, unsigned int y, const char *str) {
    if (!CAIRO_picture_open || str == nullptr || *str == '\0') return;
    // What was drawn earlier must reach the output first, so that the text lies on top of it.
    stroke_path();
    const std::string text = clean_utf8(str);
    const double sx = surface_x(x), sy = surface_y(y);
    // Centred on y: the baseline sits half the font's ink height below it.
    const double down = (CAIRO_font.ascent - CAIRO_font.descent) / 2;
    if (CAIRO_format == format::svg) {
        // The baseline offset goes into y, while the rotation below turns about the point itself,
        // so the offset turns with the text.
        std::string e = "<text x=\"" + num(sx) + "\" y=\"" + num(sy + down) + "\"";
        if (CAIRO_justify == 1) e += " text-anchor=\"middle\"";
        if (CAIRO_justify == 2) e += " text-anchor=\"end\"";
        // With y downwards, -90 degrees is a turn to the left.
        if (CAIRO_ang != 0) e += " transform=\"rotate(-90 " + num(sx) + " " + num(sy) + ")\"";
        svg_append(e + ">" + xml_escape(text) + "</text>\n");
        return;
    }
    if (!CAIRO_cr) return;
    cairo_t *cr = CAIRO_cr.get();
    cairo_text_extents_t te;
    cairo_lib.cairo_text_extents(cr, text.c_str(), &te);
    // SVG leaves the alignment to the viewer through text-anchor; here it is worked out from the
    // measured advance. An advance of 60 starts centred text 30 units before the point.
    double dx = CAIRO_justify == 1 ? -te.x_advance / 2 : CAIRO_justify == 2 ? -te.x_advance : 0;
    // The restore below undoes the shift, the rotation and the colour, so later drawing finds the
    // context as it was.
    cairo_lib.cairo_save(cr);
    cairo_lib.cairo_translate(cr, sx, sy);
    if (CAIRO_ang != 0) cairo_lib.cairo_rotate(cr, -M_PI / 2);
    cairo_lib.cairo_new_path(cr);
    cairo_lib.cairo_move_to(cr, dx, down);
    // Text is black whatever the line type; the SVG element gets the same from its default fill.
    cairo_lib.cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_lib.cairo_show_text(cr, text.c_str());
    cairo_lib.cairo_restore(cr);
}

int CAIRO_text_angle(int angle) {
    CAIRO_ang = angle;
    return 1;
}

int CAIRO_justify_text(int mode) {
    CAIRO_justify = mode;
    return 1;
}

// The symbols of the shared point routine, drawn solid whatever the line type's dashes.
void CAIRO_point(unsigned int x, unsigned int y, int number) {
    if (!CAIRO_picture_open) return;
    // The pending curve goes out first, so that the symbol lies over it.
    stroke_path();
    const double cx = surface_x(x), cy = surface_y(y);
    const line_style &s = CAIRO_styles[CAIRO_style];
    if (number < 0) {
        // A plain dot, with a radius of at least one unit so that it stays visible: 1.5 for the
        // curve styles and 1 for the border.
        dot(cx, cy, std::max(s.width, 1.0));
        return;
    }
    const term_entry &t = row();
    // Half the tic size: 80 / 2 * 0.1 = 4 pixels, or 60 / 2 * 0.1 = 3 points for pdf.
    const double h = (t.h_tic / 2) * UNIT, v = (t.v_tic / 2) * UNIT;
    // A path of its own; CAIRO_path belongs to the lines and was emptied above.
    std::vector<path_step> path;
    // Picture y runs downwards: up is minus.
    auto M = [&](double dx, double dy) { path.push_back({step::move, cx + dx, cy - dy}); };
    auto L = [&](double dx, double dy) { path.push_back({step::line, cx + dx, cy - dy}); };
    auto Z = [&]() { path.push_back({step::close, cx, cy}); };
    bool centre = false;
    // Six shapes repeat: diamond, plus, square, cross, triangle, and plus and cross together. The
    // closed ones also get a dot that marks the exact point.
    switch (number % 6) {
    case 0: M(-h, 0), L(0, -v), L(h, 0), L(0, v), Z(), centre = true; break;
    case 1: M(-h, 0), L(h, 0), M(0, -v), L(0, v); break;
    case 2: M(-h, -v), L(h, -v), L(h, v), L(-h, v), Z(), centre = true; break;
    case 3: M(-h, -v), L(h, v), M(-h, v), L(h, -v); break;
    case 4:
        // The heights 4v/3, -2v/3 and -2v/3 add up to zero, so the triangle's centre of gravity
        // lies on the point. With v = 4 it reaches 5.33 up and 2.67 down.
        M(0, 4 * v / 3), L(-4 * h / 3, -2 * v / 3), L(4 * h / 3, -2 * v / 3), Z(), centre = true;
        break;
    default: M(-h, 0), L(h, 0), M(0, -v), L(0, v), M(-h, -v), L(h, v), M(-h, v), L(h, -v); break;
    }
    emit_path(path, s, false, cap::round);
    // With the curve width of 1.5 the radius is 1.05.
    if (centre) dot(cx, cy, s.width * 0.7);
}
