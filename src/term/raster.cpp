// The raster printer drivers. Each picture is drawn into the bitmap canvas; the text entry
// sends the canvas in the printer's own raster commands (or as a portable anymap) and frees
// it. The HP rows and pbm make the canvas with its sides exchanged and turn every point a
// quarter turn, so that a canvas column is one horizontal raster line of the page.
#include "term/raster.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/utf8.h"
#include "core/util.h"
#include "term/bitmap.h"
#include "term/term.h"

namespace {

constexpr int ESC = 27, CR = 13, LF = 10, FF = 12;
// The dot-matrix graphics commands count columns in 16 bits.
constexpr unsigned long DOT_COUNT_MAX = 65535;

char NECmode = 'm';
int hpdj_dpp = 4;
int HP_COMP_MODE = 0;
int hplj_dpp = 4;
int hppj_font = 1;
std::string hppj_text;  // the option word last accepted, or empty
int pbm_font = 1;
int pbm_mode = 0;
// The page height in pixels of the current hpljii picture, for placing its texts.
long long hplj_height = 0;
bool canvas_open = false;

const int neccolor[8] = {1, 8, 4, 2, 10, 12, 6, 14};
const int necpcolor[4] = {0, 2, 1, 4};
const int STARCcolor[8] = {1, 8, 4, 2, 10, 12, 6, 14};
const int STARCpcolor[4] = {0, 2, 1, 4};
const unsigned b_300ppi_pattern[9] = {0xffff, 0x1111, 0xffff, 0x3333, 0x0f0f,
                                      0x3f3f, 0x0fff, 0x00ff, 0x33ff};
const int pgm_gray[9] = {7, 1, 6, 5, 4, 3, 2, 1, 7};
const int ppm_color[11] = {15, 8, 3, 5, 6, 4, 2, 1, 11, 13, 14};

void put_byte(int c) { std::fputc(c, outfile); }
void put_esc(const char *s) {
    put_byte(ESC);
    std::fputs(s, outfile);
}
void put_count(unsigned long n) {
    put_byte(static_cast<int>(n & 0xff));
    put_byte(static_cast<int>((n >> 8) & 0xff));
}
unsigned char band_byte(unsigned plane, unsigned band, unsigned x) {
    return b_p[static_cast<size_t>(plane) * b_psize + band][x];
}
// One raster line of a turned canvas: column x of every band of a plane, top band first.
void column_line(unsigned plane, unsigned x, std::vector<unsigned char> &line) {
    line.resize(b_psize);
    for (unsigned j = 0; j < b_psize; j++) line[j] = band_byte(plane, b_psize - 1 - j, x);
}
void put_line(const std::vector<unsigned char> &line) {
    if (!line.empty()) std::fwrite(line.data(), 1, line.size(), outfile);
}

// Sides of the canvas from a row size and a size factor; b_makebitmap refuses absurd ones.
double scaled(double size, float factor) { return std::trunc(size * double(factor)); }

// 8 x trunc(1920 f / dpp / 8 + 0.9): the HP page side in pixels, kept within unsigned range.
unsigned hp_side(float factor, int dpp) {
    double bands = std::trunc(1920.0 * double(factor) / dpp / 8 + 0.9);
    if (!(bands > 0)) return 0;
    if (bands > 1 << 24) bands = 1 << 24;
    return static_cast<unsigned>(bands) * 8;
}

void make_canvas(double x, double y, unsigned planes, bool raster) {
    canvas_open = false;
    b_makebitmap(x, y, planes);
    b_rastermode = raster;
    canvas_open = true;
}
void close_canvas() {
    b_freebitmap();
    canvas_open = false;
}
// The 16-bit column counts of the dot-matrix commands bound the canvas width.
void check_dot_count(unsigned long count) {
    if (count > DOT_COUNT_MAX) {
        close_canvas();
        int_error("picture too wide for the printer's graphics command; use a smaller 'set size'",
                  WITHOUT_CARET);
    }
}

// ---- Options text, written from the settings in force ----

void NEC_write_options() {
    term_options = NECmode == 'c' ? "color" : (NECmode == 'd' ? "draft" : "monochrome");
}
const char *dpi_text(int dpp) {
    switch (dpp) {
    case 1: return "300";
    case 2: return "150";
    case 3: return "100";
    default: return "75";
    }
}
void HP500C_write_options() {
    static const char *const comp[3] = {" no comp", " RLE", " TIFF"};
    term_options = std::string(dpi_text(hpdj_dpp)) + comp[HP_COMP_MODE];
}
void PBM_write_options() {
    static const char *const size[3] = {"small", "medium", "large"};
    static const char *const mode[3] = {" monochrome", " gray", " color"};
    term_options = std::string(size[pbm_font - 1]) + mode[pbm_mode];
}

// Resolution words are number tokens, which equals() does not compare: match the text.
bool word_is(int t, const char *text) { return token_text(t) == text; }

int dpp_of_word(int t) {
    if (word_is(t, "75")) return 4;
    if (word_is(t, "100")) return 3;
    if (word_is(t, "150")) return 2;
    if (word_is(t, "300")) return 1;
    return 0;
}
unsigned tic_of_dpp(int dpp) {
    static const unsigned tic[5] = {0, 15, 8, 6, 5};
    return tic[dpp];
}
// The row sizes of the HP rows with a resolution, from the size factors in force now.
void hp_row_sizes(int dpp) {
    current_term().xmax = hp_side(xsize, dpp);
    current_term().ymax = hp_side(ysize, dpp);
    current_term().v_tic = current_term().h_tic = tic_of_dpp(dpp);
}
// Font and character size of the DeskJets, by resolution.
void hp_font(int dpp) {
    unsigned code = dpp <= 2 ? 2 : (dpp == 3 ? 1 : 0);
    b_charsize(code);
    current_term().v_char = b_vchar;
    current_term().h_char = b_hchar;
}

// ---- Compression of the DeskJet 500c raster lines ----

void nocompress(const std::vector<unsigned char> &in, std::vector<unsigned char> &out) { out = in; }

// Pairs of (run length - 1, byte), runs of at most 255.
void compress(const std::vector<unsigned char> &in, std::vector<unsigned char> &out) {
    out.clear();
    for (size_t i = 0; i < in.size();) {
        size_t n = 1;
        while (i + n < in.size() && n < 255 && in[i + n] == in[i]) n++;
        out.push_back(static_cast<unsigned char>(n - 1));
        out.push_back(in[i]);
        i += n;
    }
}

// PackBits: repeats of 2 to 128 as (257 - length, byte), literals of up to 128 as
// (length - 1, bytes); a literal ends before three equal bytes in a row.
void compress_to_TIFF(const std::vector<unsigned char> &in, std::vector<unsigned char> &out) {
    out.clear();
    size_t i = 0, n = in.size();
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && in[i + run] == in[i]) run++;
        if (run >= 2) {
            out.push_back(static_cast<unsigned char>(257 - run));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        size_t start = i, len = 0;
        while (i < n && len < 128) {
            if (i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
            i++;
            len++;
        }
        out.push_back(static_cast<unsigned char>(len - 1));
        out.insert(out.end(), in.begin() + static_cast<long>(start),
                   in.begin() + static_cast<long>(i));
    }
}

// A printer font prints what it is sent: control bytes (and the C1 range of Latin-1) would
// be taken as commands, so they become spaces.
char printable(unsigned char c) {
    return (c < 32 || c == 127 || (c >= 128 && c < 160)) ? ' ' : static_cast<char>(c);
}

void hplj_place(long long x, long long y) {
    put_esc("&f1S");
    put_esc("&f0S");
    std::fprintf(outfile, "\033*p%+lldx%+lldY", x * hplj_dpp, (hplj_height - y - 1) * hplj_dpp);
}

void hplj_putc(long long x, long long y, char c) {
    hplj_place(x, y);
    put_byte(static_cast<unsigned char>(printable(static_cast<unsigned char>(c))));
}

}  // namespace

// ---- Epson ----

void EPSONinit() { reopen_binary(); }
void EPSONreset() {}

void EPSONgraphics() {
    b_charsize(0);
    make_canvas(scaled(512, xsize), scaled(384, ysize), 1, false);
    check_dot_count(b_xsize);
}

void EPSONtext() {
    if (canvas_open) {
        for (unsigned j = b_psize; j-- > 0;) {
            put_esc("J");
            put_byte(24);
            put_byte(CR);
            put_esc("*");
            put_byte(5);
            put_count(b_xsize);
            for (unsigned x = 0; x < b_xsize; x++) put_byte(band_byte(0, j, x));
        }
    }
    close_canvas();
}

void EPS60graphics() {
    b_charsize(0);
    make_canvas(scaled(480, xsize), scaled(360, ysize), 1, false);
    check_dot_count(b_xsize);
}

void EPS60text() {
    if (canvas_open) {
        put_esc("3");
        put_byte(24);
        for (unsigned j = b_psize; j-- > 0;) {
            put_byte(CR);
            put_byte(LF);
            put_esc("K");
            put_count(b_xsize);
            for (unsigned x = 0; x < b_xsize; x++) put_byte(band_byte(0, j, x));
        }
        put_esc("3");
        put_byte(36);
        put_byte(CR);
        put_byte(LF);
    }
    close_canvas();
}

void EPS180graphics() {
    b_charsize(2);
    make_canvas(scaled(1260, xsize), scaled(1080, ysize), 1, false);
    check_dot_count(b_xsize);
}

void EPS180text() {
    if (canvas_open) {
        put_esc("@");
        put_esc("+0");
        put_esc("l");
        put_byte(5);
        // Groups of three bands from the top; bands below the bottom are sent blank.
        for (long long j = static_cast<long long>(b_psize) - 1; j >= 0; j -= 3) {
            put_byte(CR);
            put_byte(LF);
            put_esc("*");
            put_byte(39);
            put_count(b_xsize);
            for (unsigned x = 0; x < b_xsize; x++)
                for (long long k = j; k > j - 3; k--)
                    put_byte(k >= 0 ? band_byte(0, static_cast<unsigned>(k), x) : 0);
        }
        put_byte(CR);
        put_byte(LF);
        put_esc("@");
        put_byte(CR);
        put_byte(LF);
    }
    close_canvas();
}

// ---- NEC CP6 ----

void NECoptions() {
    NEC_write_options();
    char mode = 'm';
    if (!END_OF_COMMAND()) {
        if (almost_equals(c_token, "m$onochrome"))
            mode = 'm';
        else if (almost_equals(c_token, "c$olor"))
            mode = 'c';
        else if (almost_equals(c_token, "d$raft"))
            mode = 'd';
        else {
            // A word not understood still leaves the printer in monochrome.
            NECmode = 'm';
            NEC_write_options();
            int_error("modes: color, monochrome, draft", c_token);
        }
        c_token++;
    }
    NECmode = mode;
    NEC_write_options();
}

void NECinit() { reopen_binary(); }
void NECreset() {}

void NECgraphics() {
    b_charsize(0);
    make_canvas(scaled(400, xsize), scaled(320, ysize), NECmode == 'c' ? 4 : 1, false);
    check_dot_count(NECmode == 'd' ? b_xsize : 3ul * b_xsize);
    // Colour lines are told apart by colour; a dash left by another row must not carry over.
    if (NECmode == 'c') b_setlinetype(0);
}

// In colour the symbols keep their curve's colour; in black they are drawn in line type 0.
void NECpoint(unsigned int x, unsigned int y, int number) {
    if (NECmode == 'c')
        b_point(x, y, number);
    else
        line_and_point(x, y, number);
}

void NEClinetype(int linetype) {
    if (NECmode != 'c') {
        b_setlinetype(linetype);
        return;
    }
    if (linetype > 5) linetype %= 6;
    if (linetype < -2) linetype = -2;
    b_setvalue(static_cast<unsigned>(neccolor[linetype + 2]));
}

void NECtext() {
    if (canvas_open) {
        bool colour = b_planes > 1;
        bool draft = NECmode == 'd';
        put_esc("P");
        put_esc("l");
        put_byte(5);
        if (draft) put_byte(CR);
        for (unsigned j = b_psize; j-- > 0;) {
            put_esc("J");
            put_byte(24);
            for (unsigned p = 0; p < b_planes; p++) {
                if (colour) {
                    put_esc("r");
                    put_byte(necpcolor[p]);
                }
                put_byte(CR);
                put_esc("*");
                if (draft) {
                    put_byte(0);
                    put_count(b_xsize);
                    for (unsigned x = 0; x < b_xsize; x++) put_byte(band_byte(p, j, x));
                    continue;
                }
                put_byte(39);
                put_count(3ul * b_xsize);
                for (unsigned x = 0; x < b_xsize; x++) {
                    // Each pixel becomes three dots high and three columns wide.
                    unsigned b = band_byte(p, j, x), wide = 0;
                    for (unsigned k = 0; k < 8; k++)
                        if ((b >> k) & 1u) wide |= 7u << (3 * k);
                    for (int rep = 0; rep < 3; rep++) {
                        put_byte(static_cast<int>((wide >> 16) & 0xff));
                        put_byte(static_cast<int>((wide >> 8) & 0xff));
                        put_byte(static_cast<int>(wide & 0xff));
                    }
                }
            }
        }
        put_byte(CR);
        put_esc("l");
        put_byte(0);
        if (colour) {
            put_esc("r");
            put_byte(0);
        }
    }
    close_canvas();
}

// ---- Star colour printer ----

void STARCinit() { reopen_binary(); }
void STARCreset() {}

void STARCgraphics() {
    b_charsize(0);
    make_canvas(scaled(512, xsize), scaled(384, ysize), 4, false);
    check_dot_count(b_xsize);
    b_setlinetype(0);
}

void STARClinetype(int linetype) {
    if (linetype > 5) linetype %= 6;
    if (linetype < -2) linetype = -2;
    b_setvalue(static_cast<unsigned>(STARCcolor[linetype + 2]));
}

void STARCtext() {
    if (canvas_open) {
        for (unsigned j = b_psize; j-- > 0;) {
            put_esc("J");
            put_byte(24);
            for (unsigned p = 0; p < b_planes; p++) {
                put_esc("r");
                put_byte(STARCpcolor[p]);
                put_byte(CR);
                put_esc("*");
                put_byte(5);
                put_count(b_xsize);
                for (unsigned x = 0; x < b_xsize; x++) put_byte(band_byte(p, j, x));
            }
        }
        put_esc("r");
        put_byte(0);
    }
    close_canvas();
}

// ---- HP DeskJet 500c ----

void HP500Coptions() {
    HP500C_write_options();
    int dpp = hpdj_dpp, comp = HP_COMP_MODE;
    for (; !END_OF_COMMAND(); c_token++) {
        if (token[c_token].len > 4)
            int_error("expecting dots per inch size 75, 100, 150 or 300 and/or compression method",
                      c_token);
        if (int d = dpp_of_word(c_token)) {
            dpp = d;
            comp = 0;
        } else if (word_is(c_token, "rle") || word_is(c_token, "RLE")) {
            // The upper-case forms are those of the option text, so that it reads back.
            comp = 1;
        } else if (word_is(c_token, "tiff") || word_is(c_token, "TIFF")) {
            comp = 2;
        }
    }
    hpdj_dpp = dpp;
    HP_COMP_MODE = comp;
    hp_row_sizes(hpdj_dpp);
    HP500C_write_options();
}

// Linux writes text and binary alike; reopening keeps this row like the others.
void HP500Cinit() { reopen_binary(); }
void HP500Creset() {}

void HP500Cgraphics() {
    hp_font(hpdj_dpp);
    make_canvas(hp_side(ysize, hpdj_dpp), hp_side(xsize, hpdj_dpp), 3, true);
}

void HP500Clinetype(int linetype) {
    static const unsigned colour[8] = {6, 5, 3, 2, 1, 4, 7, 7};
    if (linetype < 0) {
        b_setvalue(7);
        return;
    }
    b_setvalue(colour[linetype % 8]);
}

void HP500Ctext() {
    if (!canvas_open) {
        close_canvas();
        return;
    }
    std::vector<unsigned char> line, packed;
    try {
        line.reserve(b_psize);
    } catch (const std::bad_alloc &) {
        std::fputs("FATAL!-- couldn't get enough memory for obuf", stdout);
        close_canvas();
        return;
    }
    try {
        packed.reserve(2 * static_cast<size_t>(b_psize) + 2);
    } catch (const std::bad_alloc &) {
        std::fputs("FATAL!-- couldn't get enough memory for cbuf", stdout);
        close_canvas();
        return;
    }
    std::fprintf(outfile, "\033*t%dR", 300 / hpdj_dpp);
    put_esc("*r0A");
    std::fprintf(outfile, "\033*b%1dM", HP_COMP_MODE);
    std::fprintf(outfile, "\033*r%uS", b_ysize);
    put_esc("*r-3U");
    for (unsigned x = b_xsize; x-- > 0;) {
        for (unsigned p = 0; p < 3; p++) {
            column_line(p, x, line);
            if (HP_COMP_MODE == 1)
                compress(line, packed);
            else if (HP_COMP_MODE == 2)
                compress_to_TIFF(line, packed);
            else
                nocompress(line, packed);
            std::fprintf(outfile, "\033*b%zu%c", packed.size(), p < 2 ? 'V' : 'W');
            put_line(packed);
        }
    }
    put_esc("*rbC");
    close_canvas();
    put_byte(FF);
}

// ---- HP LaserJet II and DeskJet ----

void HPLJIIoptions() {
    term_options = dpi_text(hplj_dpp);
    if (!END_OF_COMMAND()) {
        int d = token[c_token].len > 3 ? 0 : dpp_of_word(c_token);
        if (!d) {
            // The row still takes its sizes from the factors now in force.
            hp_row_sizes(hplj_dpp);
            int_error("expecting dots per inch size 75, 100, 150 or 300", c_token);
        }
        hplj_dpp = d;
        c_token++;
    }
    hp_row_sizes(hplj_dpp);
    term_options = dpi_text(hplj_dpp);
}

void HPLJIIinit() { reopen_binary(); }
void HPLJIIreset() {}

void HPLJIIgraphics() {
    current_term().v_char = static_cast<unsigned>((300 / hplj_dpp) / 6);
    current_term().h_char = static_cast<unsigned>((300 / hplj_dpp) / 10);
    hplj_height = hp_side(ysize, hplj_dpp);
    // Printer font (Latin-1, fixed pitch, 10 cpi, 12 point), 6 lines per inch, and the
    // cursor saved as the origin of texts and raster.
    put_esc("(0N");
    put_esc("(s0p10.0h12.0v0s0b3T");
    put_esc("&l6D");
    put_esc("&f0S");
    make_canvas(hp_side(ysize, hplj_dpp), hp_side(xsize, hplj_dpp), 1, true);
}

void HPDJgraphics() {
    hp_font(hplj_dpp);
    make_canvas(hp_side(ysize, hplj_dpp), hp_side(xsize, hplj_dpp), 1, true);
}

void HPLJIIlinetype(int linetype) {
    if (hplj_dpp != 1) {
        b_setlinetype(linetype);
        return;
    }
    if (linetype > 6) linetype %= 7;
    if (linetype < -2) linetype = -2;
    b_linemask = b_300ppi_pattern[linetype + 2];
    b_maskcount = 0;
}

void HPLJIIput_text(unsigned int x, unsigned int y, const char *in) {
    // One byte per character, as the renderer measured it: UTF-8 text becomes Latin-1 ("?"
    // for what Latin-1 lacks).
    const std::string text = utf8_to_latin1(in);
    const char *str = text.c_str();
    const long long v = (300 / hplj_dpp) / 6, h = (300 / hplj_dpp) / 10;
    if (b_angle == 0) {
        hplj_place(x, static_cast<long long>(y) - v / 5);
        for (const unsigned char *p = reinterpret_cast<const unsigned char *>(str); *p; ++p)
            put_byte(static_cast<unsigned char>(printable(*p)));
        return;
    }
    // Turned text is printed upright, one character below the other.
    long long len = static_cast<long long>(text.size());
    long long py = static_cast<long long>(y) + (h - 2 * v) / 2 + ((v + h) * len) / 2;
    for (const char *p = str; *p; ++p, py -= v) hplj_putc(x, py, *p);
}

void HPLJIItext() {
    if (canvas_open) {
        std::fprintf(outfile, "\033*t%dR", 300 / hplj_dpp);
        put_esc("&f1S");
        put_esc("*r1A");
        std::vector<unsigned char> line;
        for (unsigned x = b_xsize; x-- > 0;) {
            std::fprintf(outfile, "\033*b0m%uW", b_psize);
            column_line(0, x, line);
            put_line(line);
        }
        put_esc("*rB");
        close_canvas();
        put_byte(FF);
        return;
    }
    close_canvas();
}

void HPDJtext() {
    if (canvas_open) {
        put_esc("*b0M");
        std::fprintf(outfile, "\033*t%dR", 300 / hplj_dpp);
        put_esc("*r0A");
        std::vector<unsigned char> line;
        for (unsigned x = b_xsize; x-- > 0;) {
            std::fprintf(outfile, "\033*b%uW", b_psize);
            column_line(0, x, line);
            put_line(line);
        }
        put_esc("*rbC");
        close_canvas();
        put_byte(FF);
        return;
    }
    close_canvas();
}

// ---- HP PaintJet ----

void HPPJoptions() {
    // Every setting starts afresh, so a refused word leaves the first font.
    hppj_font = 1;
    hppj_text.clear();
    term_options.clear();
    int font = 1;
    std::string text;
    if (!END_OF_COMMAND()) {
        if (word_is(c_token, "FNT5X9"))
            font = 0;
        else if (word_is(c_token, "FNT9X17"))
            font = 1;
        else if (word_is(c_token, "FNT13X25"))
            font = 2;
        else
            int_error("expecting font size FNT5X9, FNT9X17, or FNT13X25", c_token);
        text = token_text(c_token);
        c_token++;
    }
    hppj_font = font;
    hppj_text = text;
    term_options = hppj_text;
}

void HPPJinit() { reopen_binary(); }
void HPPJreset() {}

void HPPJgraphics() {
    static const unsigned sizes[3][4] = {{11, 7, 5, 3}, {21, 13, 10, 6}, {31, 19, 15, 9}};
    const unsigned *s = sizes[hppj_font];
    current_term().v_char = s[0];
    current_term().h_char = s[1];
    current_term().v_tic = s[2];
    current_term().h_tic = s[3];
    b_charsize(static_cast<unsigned>(hppj_font));
    make_canvas(1712, 1440, 3, false);
}

void HPPJlinetype(int linetype) {
    if (linetype >= 0) {
        b_linemask = 0xffff;
        b_maskcount = 0;
        b_setvalue(static_cast<unsigned>(linetype % 7 + 1));
    } else {
        b_setlinetype(linetype + 2);
        b_setvalue(7);
    }
}

void HPPJtext() {
    static const int palette[8][3] = {{90, 88, 85}, {53, 8, 14}, {3, 26, 22},  {4, 4, 29},
                                      {53, 5, 25},  {2, 22, 64}, {89, 83, 13}, {4, 4, 6}};
    if (canvas_open) {
        put_esc("E");
        std::fprintf(outfile, "\033*t%dR", 180);
        std::fprintf(outfile, "\033*r%dS", 1440);
        put_esc("*b0X");
        put_esc("*b0Y");
        std::fprintf(outfile, "\033*r%dU", 3);
        for (int i = 0; i < 8; i++)
            std::fprintf(outfile, "\033*v%dA\033*v%dB\033*v%dC\033*v%dI", palette[i][0],
                         palette[i][1], palette[i][2], i);
        put_esc("*b1M");
        put_esc("*r0A");
        std::vector<unsigned char> line, pairs;
        for (unsigned x = b_xsize; x-- > 0;) {
            for (unsigned p = 0; p < 3; p++) {
                column_line(p, x, line);
                // Pairs of (further repetitions, byte); a pair repeats at most 255 times.
                pairs.clear();
                for (size_t i = 0; i < line.size();) {
                    size_t n = 1;
                    while (i + n < line.size() && n < 256 && line[i + n] == line[i]) n++;
                    pairs.push_back(static_cast<unsigned char>(n - 1));
                    pairs.push_back(line[i]);
                    i += n;
                }
                std::fprintf(outfile, "\033*b%zu%c", pairs.size(), p < 2 ? 'V' : 'W');
                put_line(pairs);
            }
        }
        put_esc("*r1B");
        put_esc("E");
    }
    close_canvas();
}

// ---- Portable bitmap, greymap and pixmap ----

void PBMoptions() {
    PBM_write_options();
    int font = 1, mode = 0;
    for (; !END_OF_COMMAND(); c_token++) {
        if (almost_equals(c_token, "s$mall"))
            font = 1;
        else if (almost_equals(c_token, "me$dium"))
            font = 2;
        else if (almost_equals(c_token, "l$arge"))
            font = 3;
        else if (almost_equals(c_token, "mo$nochrome"))
            mode = 0;
        else if (almost_equals(c_token, "g$ray"))
            mode = 1;
        else if (almost_equals(c_token, "c$olor"))
            mode = 2;
        else {
            pbm_font = 1;
            pbm_mode = 0;
            term_options.clear();
            int_error("expecting: {small, medium, large} and {monochrome, gray, color}", c_token);
        }
    }
    pbm_font = font;
    pbm_mode = mode;
    PBM_write_options();
}

void PBMinit() { reopen_binary(); }
void PBMreset() {}

void PBMgraphics() {
    static const unsigned sizes[3][4] = {{11, 7, 5, 5}, {21, 13, 9, 9}, {31, 19, 13, 13}};
    const unsigned *s = sizes[pbm_font - 1];
    b_charsize(static_cast<unsigned>(pbm_font - 1));
    current_term().v_char = s[0];
    current_term().h_char = s[1];
    current_term().v_tic = s[2];
    current_term().h_tic = s[3];
    static const unsigned planes[3] = {1, 3, 4};
    make_canvas(scaled(480, ysize), scaled(640, xsize), planes[pbm_mode], true);
    if (pbm_mode != 0) b_setlinetype(0);
}

void PBMlinetype(int linetype) {
    if (linetype < -2) linetype = -2;
    if (pbm_mode == 0) {
        b_setlinetype(linetype);
    } else if (pbm_mode == 1) {
        if (linetype > 6) linetype %= 7;
        b_setvalue(static_cast<unsigned>(pgm_gray[linetype + 2]));
    } else {
        if (linetype > 8) linetype %= 9;
        b_setvalue(static_cast<unsigned>(ppm_color[linetype + 2]));
    }
}

void PBMpoint(unsigned int x, unsigned int y, int number) {
    if (pbm_mode == 0)
        line_and_point(x, y, number);
    else
        do_point(x, y, number);
}

void PBMtext() {
    if (canvas_open) {
        // The image is upright: its rows are the canvas columns from the last, each read
        // from the top band down, so the image width is the canvas height.
        static const char magic[3] = {'4', '5', '6'};
        std::fprintf(outfile, "P%c\n%u %u\n", magic[pbm_mode], b_ysize, b_xsize);
        if (pbm_mode == 1) std::fprintf(outfile, "%u\n", 7u);
        if (pbm_mode == 2) std::fprintf(outfile, "%u\n", 3u);
        std::vector<unsigned char> line;
        for (unsigned x = b_xsize; x-- > 0;) {
            if (pbm_mode == 0) {
                column_line(0, x, line);
                put_line(line);
                continue;
            }
            line.clear();
            for (unsigned y = b_ysize; y-- > 0;) {
                unsigned v = 0;
                for (unsigned p = 0; p < b_planes; p++)
                    if (b_getpixel(p, x, y)) v |= 1u << p;
                if (pbm_mode == 1) {
                    line.push_back(static_cast<unsigned char>(7 - (v & 7)));
                } else {
                    unsigned dark = (v >> 3) & 1u;
                    line.push_back(static_cast<unsigned char>(((v >> 2) & 1u ? 1 : 3) - dark));
                    line.push_back(static_cast<unsigned char>(((v >> 1) & 1u ? 1 : 3) - dark));
                    line.push_back(static_cast<unsigned char>((v & 1u ? 1 : 3) - dark));
                }
            }
            put_line(line);
        }
    }
    close_canvas();
}
