// The terminal table, terminal selection, output redirection, the test pattern, and the
// point, arrow and do-nothing entries that drivers share.
#include "term/term.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/atomic_file.h"
#include "core/helpers.h"
#include "core/settings.h"
#include "core/utf8.h"
#include "core/util.h"
#include "core/visible.h"
#include "term/aifm.h"
#include "term/bitmap.h"
#ifdef TRELVIX_HAVE_CAIRO
#include "term/cairo.h"
#endif
#include "core/output_stream.h"
#include "term/dumb.h"
#include "term/dxf.h"
#include "term/emxvga.h"
#include "term/gpic.h"
#include "term/hpgl.h"
#include "term/latex.h"
#include "term/metafont.h"
#include "term/mif.h"
#include "term/post.h"
#include "term/pstricks.h"
#include "term/raster.h"
#include "term/texdraw.h"
#include "term/tpic.h"
#include "term/unavailable.h"

// clang-format off
term_entry term_tbl[TERM_COUNT] = {
    {"unknown", "Unknown terminal type - not a plotting device", 100, 100, 1, 1, 1, 1,
     options_null, UNKNOWN_null, UNKNOWN_null, UNKNOWN_null, null_scale, UNKNOWN_null,
     UNKNOWN_null, UNKNOWN_null, UNKNOWN_null, UNKNOWN_null, null_text_angle,
     null_justify_text, UNKNOWN_null, UNKNOWN_null},
    // Plot and splot write the table themselves when this row is current.
    {"table", "Dump ASCII table of X Y [Z] values to output", 100, 100, 1, 1, 1, 1,
     options_null, UNKNOWN_null, UNKNOWN_null, UNKNOWN_null, null_scale, UNKNOWN_null,
     UNKNOWN_null, UNKNOWN_null, UNKNOWN_null, UNKNOWN_null, null_text_angle,
     null_justify_text, UNKNOWN_null, UNKNOWN_null},
    {"dumb", "printer or glass dumb terminal", 79, 24, 1, 1, 1, 1,
     DUMB_options, DUMB_init, DUMB_reset, DUMB_text, null_scale, DUMB_graphics,
     DUMB_move, DUMB_vector, DUMB_linetype, DUMB_put_text, null_text_angle,
     null_justify_text, DUMB_point, DUMB_arrow},
    {"aifm", "Adobe Illustrator 3.0 Format", 5000, 3500, 140, 84, 43, 43,
     AI_options, AI_init, AI_reset, AI_text, null_scale, AI_graphics,
     AI_move, AI_vector, AI_linetype, AI_put_text, AI_text_angle,
     AI_justify_text, AI_point, do_arrow},
    {"dxf", "dxf-file for AutoCad (default size 120x80)", 7200, 4800, 124, 100, 48, 72,
     options_null, DXF_init, DXF_reset, DXF_text, null_scale, DXF_graphics,
     DXF_move, DXF_vector, DXF_linetype, DXF_put_text, DXF_text_angle,
     DXF_justify_text, do_point, do_arrow},
    {"eepic", "EEPIC -- extended LaTeX picture environment", 1500, 900, 45, 22, 20, 20,
     options_null, EEPIC_init, EEPIC_reset, EEPIC_text, EEPIC_scale, EEPIC_graphics,
     EEPIC_move, EEPIC_vector, EEPIC_linetype, EEPIC_put_text, EEPIC_text_angle,
     EEPIC_justify_text, EEPIC_point, EEPIC_arrow},
    {"emtex", "LaTeX picture environment with emTeX specials", 1500, 900, 45, 22, 20, 20,
     LATEX_options, EMTEX_init, EMTEX_reset, EMTEX_text, LATEX_scale, LATEX_graphics,
     LATEX_move, LATEX_vector, LATEX_linetype, LATEX_put_text, LATEX_text_angle,
     LATEX_justify_text, LATEX_point, LATEX_arrow},
    {"epson_180dpi", "Epson LQ-style 180-dot per inch (24 pin) printers", 1260, 1080, 31, 19, 18, 18,
     options_null, EPSONinit, EPSONreset, EPS180text, null_scale, EPS180graphics,
     b_move, b_vector, b_setlinetype, b_put_text, b_text_angle,
     null_justify_text, b_point, do_arrow},
    {"epson_60dpi", "Epson-style 60-dot per inch printers", 480, 360, 11, 7, 6, 6,
     options_null, EPSONinit, EPSONreset, EPS60text, null_scale, EPS60graphics,
     b_move, b_vector, b_setlinetype, b_put_text, b_text_angle,
     null_justify_text, b_point, do_arrow},
    {"epson_lx800", "Epson LX-800, Star NL-10, NX-1000, PROPRINTER ...", 512, 384, 11, 7, 6, 6,
     options_null, EPSONinit, EPSONreset, EPSONtext, null_scale, EPSONgraphics,
     b_move, b_vector, b_setlinetype, b_put_text, b_text_angle,
     null_justify_text, line_and_point, do_arrow},
    {"gpic", "GPIC -- Produce graphs in groff using the gpic preprocessor", 1500, 900, 45, 22, 20, 20,
     GPIC_options, GPIC_init, GPIC_reset, GPIC_text, GPIC_scale, GPIC_graphics,
     GPIC_move, GPIC_vector, GPIC_linetype, GPIC_put_text, GPIC_text_angle,
     GPIC_justify_text, line_and_point, GPIC_arrow},
    {"hp500c", "HP DeskJet 500c, [75 100 150 300] [rle tiff]", 480, 480, 48, 80, 5, 5,
     HP500Coptions, HP500Cinit, HP500Creset, HP500Ctext, null_scale, HP500Cgraphics,
     b_move, b_vector, HP500Clinetype, b_put_text, b_text_angle,
     null_justify_text, do_point, do_arrow},
    {"hpgl", "HP7475 and (hopefully) lots of others (6 pens)", 10000, 7500, 240, 120, 107, 107,
     options_null, HPGL_init, HPGL_reset, HPGL_text, null_scale, HPGL_graphics,
     HPGL_move, HPGL_vector, HPGL_linetype, HPGL_put_text, HPGL_text_angle,
     null_justify_text, do_point, do_arrow},
    {"hpljii", "HP Laserjet series II, [75 100 150 300]", 480, 480, 48, 80, 5, 5,
     HPLJIIoptions, HPLJIIinit, HPLJIIreset, HPLJIItext, null_scale, HPLJIIgraphics,
     b_move, b_vector, HPLJIIlinetype, HPLJIIput_text, b_text_angle,
     null_justify_text, line_and_point, do_arrow},
    {"hpdj", "HP DeskJet 500, [75 100 150 300]", 480, 480, 48, 80, 5, 5,
     HPLJIIoptions, HPLJIIinit, HPLJIIreset, HPDJtext, null_scale, HPDJgraphics,
     b_move, b_vector, HPLJIIlinetype, b_put_text, b_text_angle,
     null_justify_text, line_and_point, do_arrow},
    {"hppj", "HP PaintJet and HP3630 [FNT5X9 FNT9X17 FNT13X25]", 1712, 1440, 21, 13, 10, 6,
     HPPJoptions, HPPJinit, HPPJreset, HPPJtext, null_scale, HPPJgraphics,
     b_move, b_vector, HPPJlinetype, b_put_text, b_text_angle,
     null_justify_text, do_point, do_arrow},
    {"latex", "LaTeX picture environment", 1500, 900, 45, 22, 20, 20,
     LATEX_options, LATEX_init, LATEX_reset, LATEX_text, LATEX_scale, LATEX_graphics,
     LATEX_move, LATEX_vector, LATEX_linetype, LATEX_put_text, LATEX_text_angle,
     LATEX_justify_text, LATEX_point, LATEX_arrow},
    {"mf", "Metafont plotting standard", 1500, 900, 45, 22, 20, 20,
     options_null, MF_init, MF_reset, MF_text, MF_scale, MF_graphics,
     MF_move, MF_vector, MF_linetype, MF_put_text, MF_text_angle,
     MF_justify_text, line_and_point, MF_arrow},
    {"mif", "Frame maker MIF 3.00 format", 15000, 10000, 400, 150, 66, 66,
     MIF_options, MIF_init, MIF_reset, MIF_text, null_scale, MIF_graphics,
     MIF_move, MIF_vector, MIF_linetype, MIF_put_text, null_text_angle,
     MIF_justify_text, MIF_point, do_arrow},
    {"nec_cp6", "NEC printer CP6, Epson LQ-800 [monocrome color draft]", 400, 320, 11, 7, 6, 6,
     NECoptions, NECinit, NECreset, NECtext, null_scale, NECgraphics,
     b_move, b_vector, NEClinetype, b_put_text, b_text_angle,
     null_justify_text, NECpoint, do_arrow},
    {"pbm", "Portable bitmap [small medium large] [monochrome gray color]", 640, 480, 11, 11, 5, 5,
     PBMoptions, PBMinit, PBMreset, PBMtext, null_scale, PBMgraphics,
     b_move, b_vector, PBMlinetype, b_put_text, b_text_angle,
     null_justify_text, PBMpoint, do_arrow},
    {"pcl5", "HP LaserJet III [mode] [font] [point]", 10000, 7500, 197, 131, 107, 107,
     PCL_options, PCL_init, PCL_reset, PCL_text, null_scale, PCL_graphics,
     HPGL2_move, HPGL2_vector, HPGL2_linetype, HPGL2_put_text, HPGL2_text_angle,
     HPGL2_justify_text, HPGL2_point, do_arrow},
    {"postscript", "PostScript graphics language [mode \"fontname\" font_size]", 7200, 5040, 140, 84, 63, 63,
     PS_options, PS_init, PS_reset, PS_text, null_scale, PS_graphics,
     PS_move, PS_vector, PS_linetype, PS_put_text, PS_text_angle,
     PS_justify_text, PS_point, do_arrow},
    {"pslatex", "LaTeX picture environment with PostScript \\specials", 7200, 5040, 100, 60, 63, 63,
     PSLATEX_options, PSLATEX_init, PSLATEX_reset, PSLATEX_text, PSLATEX_scale, PSLATEX_graphics,
     PS_move, PS_vector, PS_linetype, PSLATEX_put_text, PSLATEX_text_angle,
     PSLATEX_justify_text, PS_point, do_arrow},
    {"pstricks", "LaTeX picture environment with PSTricks macros", 1500, 900, 45, 22, 20, 20,
     options_null, PSTRICKS_init, PSTRICKS_reset, PSTRICKS_text, PSTRICKS_scale, PSTRICKS_graphics,
     PSTRICKS_move, PSTRICKS_vector, PSTRICKS_linetype, PSTRICKS_put_text, PSTRICKS_text_angle,
     PSTRICKS_justify_text, PSTRICKS_point, PSTRICKS_arrow},
    {"starc", "Star Color Printer", 512, 384, 11, 7, 6, 6,
     options_null, STARCinit, STARCreset, STARCtext, null_scale, STARCgraphics,
     b_move, b_vector, STARClinetype, b_put_text, b_text_angle,
     null_justify_text, b_point, do_arrow},
    {"texdraw", "LaTeX texdraw environment", 1500, 900, 45, 22, 20, 20,
     options_null, TEXDRAW_init, TEXDRAW_reset, TEXDRAW_text, TEXDRAW_scale, TEXDRAW_graphics,
     TEXDRAW_move, TEXDRAW_vector, TEXDRAW_linetype, TEXDRAW_put_text, TEXDRAW_text_angle,
     TEXDRAW_justify_text, TEXDRAW_point, TEXDRAW_arrow},
    {"tpic", "TPIC -- LaTeX picture environment with tpic \\specials", 5000, 3000, 152, 73, 69, 69,
     TPIC_options, TPIC_init, TPIC_reset, TPIC_text, TPIC_scale, TPIC_graphics,
     TPIC_move, TPIC_vector, TPIC_linetype, TPIC_put_text, TPIC_text_angle,
     TPIC_justify_text, TPIC_point, TPIC_arrow},
    {"vesa", "IBM PC/Clone with VESA SVGA graphics board [vesa mode]", 640, 480, 11, 7, 4, 4,
     EMXVESA_options, EMXVESA_init, EMXVESA_reset, EMXVESA_text, null_scale, EMXVESA_graphics,
     EMXVGA_move, EMXVGA_vector, EMXVGA_linetype, EMXVGA_put_text, EMXVGA_text_angle,
     null_justify_text, do_point, do_arrow},
    {"vgal", "IBM PC/Clone with VGA graphics board", 640, 480, 11, 7, 4, 4,
     options_null, EMXVGA_init, EMXVGA_reset, EMXVGA_text, null_scale, EMXVGA_graphics,
     EMXVGA_move, EMXVGA_vector, EMXVGA_linetype, EMXVGA_put_text, EMXVGA_text_angle,
     null_justify_text, do_point, do_arrow},
    // Rows beyond the first thirty: selection, the list and the options of those stay as
    // they were.
#ifdef TRELVIX_HAVE_CAIRO
    {"png", "PNG image [size W,H] [font \"name\" size] [transparent]", 6391, 4791, 160, 80, 80, 80,
     PNG_options, PNG_init, PNG_reset, PNG_text, PNG_scale, PNG_graphics,
     CAIRO_move, CAIRO_vector, CAIRO_linetype, CAIRO_put_text, CAIRO_text_angle,
     CAIRO_justify_text, CAIRO_point, do_arrow},
    {"svg", "SVG drawing [size W,H] [font \"name\" size]", 6391, 4791, 155, 85, 80, 80,
     SVG_options, SVG_init, SVG_reset, SVG_text, SVG_scale, SVG_graphics,
     CAIRO_move, CAIRO_vector, CAIRO_linetype, CAIRO_put_text, CAIRO_text_angle,
     CAIRO_justify_text, CAIRO_point, do_arrow},
    {"pdf", "PDF document [size W,H in inches] [font \"name\" size]", 3591, 2511, 116, 64, 60, 60,
     PDF_options, PDF_init, PDF_reset, PDF_text, PDF_scale, PDF_graphics,
     CAIRO_move, CAIRO_vector, CAIRO_linetype, CAIRO_put_text, CAIRO_text_angle,
     CAIRO_justify_text, CAIRO_point, do_arrow},
#else
    // Built without Cairo: the rows are there, and their first picture is refused.
#define UNAVAILABLE unavailable_entry
    {"png", "PNG image [size W,H] [font \"name\" size] [transparent]", 6391, 4791, 160, 80, 80, 80,
     unavailable_options, unavailable_init, UNAVAILABLE, UNAVAILABLE, null_scale, UNAVAILABLE,
     UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, null_text_angle,
     null_justify_text, do_point, do_arrow},
    {"svg", "SVG drawing [size W,H] [font \"name\" size]", 6391, 4791, 155, 85, 80, 80,
     unavailable_options, unavailable_init, UNAVAILABLE, UNAVAILABLE, null_scale, UNAVAILABLE,
     UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, null_text_angle,
     null_justify_text, do_point, do_arrow},
    {"pdf", "PDF document [size W,H in inches] [font \"name\" size]", 3591, 2511, 116, 64, 60, 60,
     unavailable_options, unavailable_init, UNAVAILABLE, UNAVAILABLE, null_scale, UNAVAILABLE,
     UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, UNAVAILABLE, null_text_angle,
     null_justify_text, do_point, do_arrow},
#undef UNAVAILABLE
#endif
};
// clang-format on

int term = 0;
bool term_init = false;
std::string term_options;
std::string outstr = "STDOUT";

namespace {

// The file that "set output" opened, and the stream over standard output; outfile is one of
// them (or plain stdout before start-up opens the second).
std::unique_ptr<output_stream> file_output;
std::unique_ptr<output_stream> std_output;
std::string output_name;
// Between a picture's graphics and text entries: only then has an interrupt a picture to end.
bool picture_open = false;
// A write failed at some time in this session: the program ends with status 1.
bool output_lost = false;

void reset_current() {
    if (term != 0 && term_init) {
        current_term().reset();
        fflush(outfile);
    }
    // Cleared even when nothing ran, so no trailer is ever written twice.
    term_init = false;
    picture_open = false;
}

output_stream *current_output() {
    if (file_output && outfile == file_output->stream()) return file_output.get();
    if (std_output && outfile == std_output->stream()) return std_output.get();
    return nullptr;
}

std::string output_title(const std::string &name) {
    return name.empty() ? std::string("error writing standard output")
                        : strprintf("error writing output file '%s'", name.c_str());
}

[[noreturn]] void report_write_error(const std::string &name, int err) {
    output_lost = true;
    os_error_with(output_title(name).c_str(), WITHOUT_CARET, strprintf("(%s)", std::strerror(err)));
}

// Closes the output file; 0, or errno of its first failed write or of the close.
int close_output_file() {
    if (!file_output) return 0;
    std::unique_ptr<output_stream> f = std::move(file_output);
    return f->close();
}

FILE *standard_stream() { return std_output ? std_output->stream() : stdout; }

void use_standard_output() {
    std::string old = output_name;
    int err = close_output_file();
    outfile = standard_stream();
    output_name.clear();
    outstr = "STDOUT";
    if (err) report_write_error(old, err);
}

}  // namespace

void term_open_standard_output() {
    if (!std_output) std_output = output_stream::open(STDOUT_FILENO, false);
    if (!file_output) outfile = standard_stream();
}

int term_output_fd() {
    if (output_stream *o = current_output()) return o->fd();
    return fileno(outfile);
}

void term_check_output() {
    output_stream *o = current_output();
    if (!o) return;
    fflush(outfile);
    const int err = o->failure();
    if (!err) return;
    o->forget_failure();
    report_write_error(o == file_output.get() ? output_name : std::string(), err);
}

bool term_replace_output(const std::string &data) {
    if (!file_output || outfile != file_output->stream()) return false;
    struct stat st {};
    if (fstat(file_output->fd(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    fflush(outfile);
    if (file_output->failure()) return true;  // reported at the end of the picture
    atomic_file next;
    errno = 0;
    if (!next.open(output_name)) report_write_error(output_name, errno ? errno : EIO);
    std::fwrite(data.data(), 1, data.size(), next.stream());
    if (!next.commit()) report_write_error(output_name, errno ? errno : EIO);
    // The output goes on in the new file; the old one, whose picture it replaced, is gone.
    const int fd = ::open(output_name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        use_standard_output();
        term_init = false;
        report_write_error(output_name, err);
    }
    std::unique_ptr<output_stream> f = output_stream::open(fd, true);
    if (!f) report_write_error(output_name, errno ? errno : ENOMEM);
    file_output = std::move(f);
    outfile = file_output->stream();
    return true;
}

bool term_close_output() {
    // The trailer first; then every byte still buffered must reach its file.
    try {
        reset_current();
    } catch (const command_abort &) { output_lost = true; }
    try {
        if (file_output) {
            std::string name = output_name;
            int err = close_output_file();
            outfile = standard_stream();
            output_name.clear();
            outstr = "STDOUT";
            if (err) report_write_error(name, err);
        }
    } catch (const command_abort &) {}
    try {
        term_check_output();
    } catch (const command_abort &) {}
    return !output_lost;
}

unsigned int device_coord(int64_t v) {
    if (v < 0) return 0;
    if (v > DEVICE_MAX) return unsigned(DEVICE_MAX);
    return unsigned(v);
}

unsigned int device_coord(double v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= double(DEVICE_MAX)) return unsigned(DEVICE_MAX);
    return unsigned(v);
}

// ---- Selection ----

namespace {

// The row that the first length characters of name select: -1 none, -2 ambiguous.
int lookup_term(const char *name, int length) {
    std::string_view typed(name, size_t(length > 0 ? length : 0));
    int found = -1;
    for (int i = 0; i < TERM_COUNT; i++) {
        std::string_view row(term_tbl[i].name);
        if (row.substr(0, typed.size()) != typed || typed.size() > row.size()) continue;
        // A second match ends the search, even if one of the two is exact.
        if (found != -1) return -2;
        found = i;
    }
    return found;
}

int lookup_term_token(int t) {
    if (!token[t].is_word) int_error("terminal name expected", t);
    std::string name = token_text(t);
    int row = lookup_term(name.c_str(), int(name.size()));
    if (row == -1) int_error("unknown terminal type; type just 'set terminal' for a list", t);
    if (row == -2) int_error("ambiguous terminal name; type just 'set terminal' for a list", t);
    return row;
}

}  // namespace

int change_term(const char *name, int length) {
    int found = lookup_term(name, length);
    if (found < 0) return found;
    term = found;
    term_init = false;
    if (interactive) fprintf(stderr, "Terminal type set to '%s'\n", current_term().name);
    return found;
}

int set_term(int t) {
    int row = lookup_term_token(t);
    return change_term(term_tbl[row].name, int(std::strlen(term_tbl[row].name)));
}

void init_terminal() {
    const char *env = std::getenv("TVXTERM");
    std::string name = env ? env : "vesa";
    if (name.empty()) return;
    int row = change_term(name.c_str(), int(name.size()));
    if (row == -1) fprintf(stderr, "Unknown terminal name '%s'\n", name.c_str());
    if (row == -2) fprintf(stderr, "Ambiguous terminal name '%s'\n", name.c_str());
    // The options text describes the row's default options from the start, as after a
    // "set terminal" with no options; so a saved session gives the same options back.
    if (row > 0) {
        num_tokens = c_token = 0;
        try {
            current_term().options();
        } catch (const command_abort &) { term_options.clear(); }
    }
}

void list_terms() {
    fputs("\nAvailable terminal types:\n", stderr);
    for (const term_entry &row : term_tbl)
        fprintf(stderr, "  %15s  %s\n", row.name, row.description);
    fputc('\n', stderr);
}

void set_terminal_cmd() {
    if (END_OF_COMMAND()) {
        list_terms();
        screen_ok = false;
        return;
    }
    // Nothing changes unless the name and all its options are accepted: the old terminal
    // keeps its output, its options and its picture in progress, so no file gets a second
    // header or is started afresh.
    const int row = lookup_term_token(c_token);
    const int old = term;
    const std::string old_options = term_options;
    const term_entry old_row = term_tbl[row];
    term = row;
    c_token++;
    try {
        if (row != 0)
            current_term().options();
        else
            term_options.clear();
    } catch (...) {
        term_tbl[row] = old_row;
        term = old;
        term_options = old_options;
        throw;
    }
    const std::string new_options = term_options;
    term = old;
    reset_current();
    term = row;
    term_options = new_options;
    term_init = false;
    if (interactive) fprintf(stderr, "Terminal type set to '%s'\n", current_term().name);
    if (interactive && !term_options.empty())
        fprintf(stderr, "Options are '%s'\n", visible_text(term_options).c_str());
}

// ---- Output ----

void set_output_cmd() {
    if (END_OF_COMMAND()) {
        reset_current();
        use_standard_output();
        return;
    }
    if (!isstring(c_token)) int_error("expecting filename", c_token);
    // File names are taken whole: a cut name would write the wrong file.
    std::string name = token_unquoted(c_token);
    // Opened without truncating: until the new file is known to open, the old output and
    // its picture stay as they are; and the old one may be this very file, owing its trailer.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) os_error("cannot open file; output not changed", c_token);
    std::unique_ptr<output_stream> f = output_stream::open(fd, true);
    if (!f) os_error("cannot open file; output not changed", c_token);
    reset_current();
    std::string old = output_name;
    int err = close_output_file();
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        // A file that cannot be emptied is still the output; its old tail shows what failed.
    }
    file_output = std::move(f);
    outfile = file_output->stream();
    output_name = name;
    outstr = "'" + name + "'";
    c_token++;
    if (err) report_write_error(old, err);
}

void reopen_binary() {
    if (!file_output || outfile != file_output->stream()) return;
    // Reopening starts the file afresh: only while nothing has been written to it, and only
    // a plain file (a pipe or device would see an end of its data).
    fflush(outfile);
    struct stat st {};
    if (fstat(file_output->fd(), &st) != 0 || !S_ISREG(st.st_mode) || ftell(outfile) != 0) return;
    if (file_output->failure()) return;  // reported at the end of the picture
    // Linux makes no difference between the modes; the path is kept for the reports.
    file_output.reset();
    outfile = standard_stream();
    for (const char *mode : {"wb", "w"}) {
        int fd = ::open(output_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) continue;
        file_output = output_stream::open(fd, true);
        if (!file_output) continue;
        outfile = file_output->stream();
        if (mode[1] == '\0')
            os_error("cannot reopen file with binary type; output reset to ascii", WITHOUT_CARET);
        return;
    }
    // The old stream is gone: standard output is the only output left that is safe to use.
    use_standard_output();
    term_init = false;
    os_error("cannot reopen file with binary type; output unknown", WITHOUT_CARET);
}

void term_reset() { reset_current(); }

void term_end_interrupted_picture() {
    // Ctrl-C at the prompt finds no picture: ending one again would print the last page
    // twice or write a second trailer into a PostScript file.
    if (picture_open && term != 0 && term_init) current_term().text();
    picture_open = false;
    fflush(outfile);
}

bool term_picture_open() { return picture_open; }

namespace {
void begin_picture() {
    current_term().graphics();
    picture_open = true;
}
}  // namespace

// ---- The picture contract ----

int term_prepare_picture(unsigned int *width, unsigned int *height) {
    if (!term_init) {
        current_term().init();
        term_init = true;
    }
    screen_ok = false;
    term_entry &t = current_term();
    const int scaling = t.scale(double(xsize), double(ysize));
    if (scaling) {
        *width = t.xmax;
        *height = t.ymax;
    } else {
        *width = device_coord(std::trunc(double(t.xmax) * double(xsize)));
        *height = device_coord(std::trunc(double(t.ymax) * double(ysize)));
    }
    return scaling;
}

int term_start_picture() {
    unsigned int width, height;
    const int scaling = term_prepare_picture(&width, &height);
    begin_picture();
    return scaling;
}

void term_end_picture() {
    current_term().text();
    picture_open = false;
    fflush(outfile);
    term_check_output();
}

// ---- The test pattern ----

void test_term() {
    unsigned int X, Y;
    term_prepare_picture(&X, &Y);
    if (X == 0 || Y == 0)
        int_error("picture has no area at this size; check 'set size'", WITHOUT_CARET);
    begin_picture();
    const term_entry &t = current_term();
    // Wide signed arithmetic: on a small picture some of these points fall below zero.
    const int64_t x_ = X, y_ = Y;
    const int64_t cx = x_ / 2, cy = y_ / 2, ax = x_ / 4, ay = y_ / 4;
    const int64_t vc = t.v_char, hc = t.h_char, vt = t.v_tic, ht = t.h_tic;
    auto move = [&](int64_t x, int64_t y) { t.move(device_coord(x), device_coord(y)); };
    auto vector = [&](int64_t x, int64_t y) { t.vector(device_coord(x), device_coord(y)); };
    auto put_text = [&](int64_t x, int64_t y, const char *s) {
        t.put_text(device_coord(x), device_coord(y), s);
    };

    // Frame.
    t.linetype(-2);
    move(0, 0);
    vector(x_ - 1, 0);
    vector(x_ - 1, y_ - 1);
    vector(0, y_ - 1);
    vector(0, 0);

    t.justify_text(0);
    put_text(5 * hc, y_ - 3 * vc, "Terminal Test");

    // Axes.
    t.linetype(-1);
    move(cx, 0);
    vector(cx, y_ - 1);
    move(0, cy);
    vector(x_ - 1, cy);

    // The room that twenty characters take when h_char and v_char are right.
    t.linetype(-2);
    move(cx - 10 * hc, cy + vc / 2);
    vector(cx + 10 * hc, cy + vc / 2);
    vector(cx + 10 * hc, cy - vc / 2);
    vector(cx - 10 * hc, cy - vc / 2);
    vector(cx - 10 * hc, cy + vc / 2);
    put_text(cx - 10 * hc, cy, "12345678901234567890");

    // Justification, placed by hand where the driver cannot do it.
    t.justify_text(0);
    put_text(cx, cy + 6 * vc, "left justified");
    if (t.justify_text(1))
        put_text(cx, cy + 5 * vc, "centre+d text");
    else
        put_text(cx - (13 * hc) / 2, cy + 5 * vc, "centre+d text");
    if (t.justify_text(2))
        put_text(cx, cy + 4 * vc, "right justified");
    else
        put_text(cx - 15 * hc, cy + 4 * vc, "right justified");

    // Rotation.
    if (t.text_angle(1)) {
        if (t.justify_text(1))
            put_text(vc, cy, "rotated ce+ntred text");
        else
            put_text(vc, cy - (21 * hc) / 2, "rotated ce+ntred text");
    } else {
        t.justify_text(0);
        put_text(2 * hc, cy - 2 * vc, "Can't rotate text");
    }
    t.justify_text(0);
    t.text_angle(0);

    // Tic lengths, still with the border type.
    move(cx + 2 * ht, 0);
    vector(cx + 2 * ht, vt);
    move(cx, 2 * vt);
    vector(cx + ht, 2 * vt);
    put_text(cx + 2 * ht, 2 * vt + vc / 2, "test tics");

    // One sample per line type, from the border type down, with its point symbol.
    const int64_t lx = x_ - 4 * hc - 4 * ht;
    int i = -2;
    for (int64_t y = y_ - vc; y > vc && i < INT32_MAX - 1; y -= vc, i++) {
        check_interrupt();
        t.linetype(i);
        char label[16];
        std::snprintf(label, sizeof label, "%d", i + 1);
        if (t.justify_text(2))
            put_text(lx, y, label);
        else
            put_text(lx - int64_t(utf8_length(label)) * hc, y, label);
        move(lx + hc, y);
        vector(lx + 4 * hc, y);
        if (i >= -1) t.point(device_coord(lx + 4 * hc + 2 * ht), device_coord(y), i);
        if (vc == 0) break;  // a zero line height would never leave the loop
    }

    // Arrows around (ax, ay); the one up and to the left has no head.
    t.linetype(0);
    const int64_t L = 5 * ht, M = 5 * vt;
    const int64_t ends[8][2] = {{ax + L, ay},         {ax + L / 2, ay + M}, {ax, ay + M},
                                {ax - L / 2, ay + M}, {ax - L, ay},         {ax - L, ay - M},
                                {ax, ay - M},         {ax + L, ay - M}};
    for (int k = 0; k < 8; k++)
        t.arrow(device_coord(ax), device_coord(ay), device_coord(ends[k][0]),
                device_coord(ends[k][1]), k != 3);

    term_end_picture();
}

// ---- Shared entries ----

void options_null() { term_options.clear(); }
void UNKNOWN_null() {}
void UNKNOWN_null(unsigned int, unsigned int) {}
void UNKNOWN_null(int) {}
void UNKNOWN_null(unsigned int, unsigned int, const char *) {}
void UNKNOWN_null(unsigned int, unsigned int, int) {}
void UNKNOWN_null(unsigned int, unsigned int, unsigned int, unsigned int, int) {}
int null_scale(double, double) { return 0; }
int null_text_angle(int) { return 0; }
int null_justify_text(int) { return 0; }

long long text_start_within(long long start, long long count, long long width) {
    const long long w = count * static_cast<long long>(current_term().h_char);
    if (w >= width) return 0;
    return std::clamp(start, 0LL, width - w);
}

void do_point(unsigned int x_, unsigned int y_, int number) {
    const term_entry &t = current_term();
    auto M = [&](int64_t x, int64_t y) { t.move(device_coord(x), device_coord(y)); };
    auto V = [&](int64_t x, int64_t y) { t.vector(device_coord(x), device_coord(y)); };
    const int64_t x = x_, y = y_;
    if (number < 0) {
        M(x, y);
        V(x, y);
        return;
    }
    const int64_t h = t.h_tic / 2, v = t.v_tic / 2;
    // The zero-length vector after each move sets the first pixel on pixel devices.
    switch (number % 6) {
    case 0:  // diamond with centre dot
        M(x - h, y), V(x, y - v), V(x + h, y), V(x, y + v), V(x - h, y), M(x, y), V(x, y);
        break;
    case 1:  // plus
        M(x - h, y), V(x - h, y), V(x + h, y), M(x, y - v), V(x, y - v), V(x, y + v);
        break;
    case 2:  // square with centre dot
        M(x - h, y - v), V(x - h, y - v), V(x + h, y - v), V(x + h, y + v), V(x - h, y + v),
            V(x - h, y - v), M(x, y), V(x, y);
        break;
    case 3:  // cross
        M(x - h, y - v), V(x - h, y - v), V(x + h, y + v), M(x - h, y + v), V(x - h, y + v),
            V(x + h, y - v);
        break;
    case 4:  // triangle with centre dot
        M(x, y + 4 * v / 3), V(x - 4 * h / 3, y - 2 * v / 3), V(x + 4 * h / 3, y - 2 * v / 3),
            V(x, y + 4 * v / 3), M(x, y), V(x, y);
        break;
    default:  // star: plus and cross
        M(x - h, y), V(x - h, y), V(x + h, y), M(x, y - v), V(x, y - v), V(x, y + v);
        M(x - h, y - v), V(x - h, y - v), V(x + h, y + v), M(x - h, y + v), V(x - h, y + v),
            V(x + h, y - v);
        break;
    }
}

void line_and_point(unsigned int x, unsigned int y, int number) {
    current_term().linetype(0);
    do_point(x, y, number);
}

void do_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head) {
    const term_entry &t = current_term();
    t.move(sx, sy);
    t.vector(ex, ey);
    if (!head) return;
    const int64_t len = (int64_t(t.h_tic) + t.v_tic) / 2;
    const int64_t x = ex, y = ey;
    if (ex == sx) {
        // The rounded constant, not the exact root of two, fixes the barb length.
        int64_t d = int64_t(double(len) / 1.41421 + 0.5);
        if (sy < ey) d = -d;
        t.move(device_coord(x - d), device_coord(y + d));
        t.vector(ex, ey);
        t.vector(device_coord(x + d), device_coord(y + d));
        return;
    }
    const double dx = double(int64_t(sx) - x), dy = double(int64_t(sy) - y);
    const double c = double(len) / std::sqrt(2.0 * (dx * dx + dy * dy));
    t.move(device_coord(std::trunc(double(x) + c * (dx + dy))),
           device_coord(std::trunc(double(y) + c * (dy - dx))));
    t.vector(ex, ey);
    t.vector(device_coord(std::trunc(double(x) + c * (dx - dy))),
             device_coord(std::trunc(double(y) + c * (dy + dx))));
}
