// The PC screen terminals. They draw through the pixel graphics layer (term/pcgraph.h) in
// the first 16 colours of the VGA palette, text from the 5 x 9 raster font, and leave the
// picture up until a key is pressed.
#include "term/emxvga.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "term/bitmap.h"
#include "term/pcgraph.h"
#include "term/term.h"

namespace {

constexpr int VGA_MODE = 0x13;
constexpr int VESA_DEFAULT_MODE = 0x101;
constexpr int FONT_ROWS = 9, FONT_COLUMNS = 5;
constexpr int CHAR_ADVANCE = 7;  // the 5 x 9 font in a 7 x 11 cell
constexpr int TEXT_OFFSET = 5;   // brings the reference point to the middle of the glyphs

int emx_vmode = 0;
int emx_vesamode = VESA_DEFAULT_MODE;
int64_t emx_xlast = 0, emx_ylast = 0;
int64_t emx_startx = 0, emx_starty = 0;
int emx_color = 0;
int emx_angle = 0;
// Palette index of line types -2 to 12: border light gray, axes dark gray, then the curves.
constexpr int emx_colors[15] = {7, 8, 2, 3, 4, 5, 9, 14, 12, 15, 13, 10, 11, 1, 6};

[[noreturn]] void refuse_mode() {
    int_error("Couldn't select graphics mode\n         " + g_refusal(), WITHOUT_CARET);
}

// The row learns the mode's real size; the text sizes stay.
void take_screen_size() {
    term_entry &row = term_tbl[term];
    row.xmax = unsigned(g_xsize);
    row.ymax = unsigned(g_ysize);
    emx_xlast = g_xsize - 1;
    emx_ylast = g_ysize - 1;
}

// Ends the picture on a key; Ctrl-C, pressed in the window or at the terminal, abandons the
// command once the screen is back in text mode.
void wait_and_leave(void (*to_text)()) {
    int key = g_getkey(&interrupt_pending);
    to_text();
    if (key == G_KEY_CTRL_C) {
        interrupt_pending = 0;
        int_error("Interrupt", WITHOUT_CARET);
    }
}

void restore_vmode() { video_set_mode(emx_vmode); }
void text_mode() { g_mode(G_TEXT_MODE); }

void EMXVGA_putc(int64_t x, int64_t row, int c, int angle) {
    if (c < 32 || c > 127) return;
    const uint32_t *glyph = &fnt5x9[size_t(c - 32) * FONT_ROWS];
    for (int i = 0; i < FONT_ROWS; i++)
        for (int k = 0; k < FONT_COLUMNS; k++) {
            if (!((glyph[i] >> k) & 1u)) continue;
            if (angle == 0)
                g_set(x + k, row - i, emx_color);
            else
                g_set(x - i, row - k, emx_color);
        }
}

}  // namespace

void EMXVESA_options() {
    int mode = emx_vesamode;
    if (!END_OF_COMMAND() && almost_equals(c_token, "d$efault")) {
        mode = VESA_DEFAULT_MODE;
        c_token++;
    }
    if (!END_OF_COMMAND()) mode = int_expression("vesa mode number out of range");
    if (!END_OF_COMMAND()) int_error("expecting 'default' or a vesa mode number", c_token);
    emx_vesamode = mode;
    term_options = strprintf("%d", emx_vesamode);
}

void EMXVGA_init() {
    emx_vmode = video_get_mode();
    if (!g_mode(VGA_MODE)) refuse_mode();
    take_screen_size();
    g_mode(G_TEXT_MODE);
}

void EMXVESA_init() {
    if (!g_mode(emx_vesamode)) refuse_mode();
    take_screen_size();
    g_mode(G_TEXT_MODE);
}

void EMXVGA_reset() {}
void EMXVESA_reset() {}

void EMXVGA_graphics() {
    video_set_mode(VGA_MODE);
    // The BIOS call has no result; a display that went away since init is seen here.
    if (video_get_mode() != VGA_MODE) refuse_mode();
}

void EMXVESA_graphics() {
    if (!g_mode(emx_vesamode)) refuse_mode();
}

void EMXVGA_text() { wait_and_leave(restore_vmode); }
void EMXVESA_text() { wait_and_leave(text_mode); }

void EMXVGA_linetype(int type) {
    if (type > 12) type %= 13;
    if (type < -2) type = -2;
    emx_color = emx_colors[type + 2];
}

void EMXVGA_move(unsigned int x, unsigned int y) {
    emx_startx = x;
    emx_starty = y;
}

void EMXVGA_vector(unsigned int x, unsigned int y) {
    g_line(emx_startx, emx_ylast - emx_starty, x, emx_ylast - int64_t(y), emx_color);
    emx_startx = x;
    emx_starty = y;
}

int EMXVGA_text_angle(int angle) {
    emx_angle = angle;
    return 1;
}

void EMXVGA_put_text(unsigned int x, unsigned int y, const char *str) {
    int64_t px = x, py = y;
    if (emx_angle == 0)
        py -= TEXT_OFFSET;
    else
        px += TEXT_OFFSET;
    for (const char *s = str; *s; s++) {
        EMXVGA_putc(px, emx_ylast - py, static_cast<unsigned char>(*s), emx_angle);
        if (emx_angle == 0)
            px += CHAR_ADVANCE;
        else
            py += CHAR_ADVANCE;
    }
}
