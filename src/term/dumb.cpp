// The character-cell terminal: the picture is built on a page of cells in memory, where
// each mark has a priority so that text beats points, points beat lines and lines beat the
// border and axes, and the page is written as plain text lines when the picture ends.
#include "term/dumb.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "core/util.h"
#include "core/visible.h"
#include "expr/eval.h"
#include "term/term.h"

int dumb_xmax = 79;
int dumb_ymax = 24;

namespace {

constexpr char AXIS_PEN = 1;
constexpr char BORDER_PEN = 2;
constexpr const char *pen_type = "*#$%@&=";

enum : signed char { PRI_BLANK, PRI_AXIS, PRI_BORDER, PRI_LINE, PRI_POINT, PRI_TEXT };

// A cell holds one character: the bytes of its UTF-8 sequence packed first byte lowest, so
// a label in any script takes one cell per character. The page keeps the size it was made
// with, so a size changed by the options cannot be used on it before the next init.
std::vector<uint32_t> dumb_page;
std::vector<signed char> dumb_priority;
int page_w = 0, page_h = 0;
char dumb_pen = '*';
bool dumb_on_screen = false;  // the page goes to a terminal
int64_t dumb_x = 0, dumb_y = 0;

void dumb_set_cell(int64_t x, int64_t y, uint32_t c, signed char priority) {
    // Labels, arrows and size factors above 1 reach outside the page.
    if (x < 0 || y < 0 || x >= page_w || y >= page_h) return;
    size_t i = size_t(y) * size_t(page_w) + size_t(x);
    if (priority > dumb_priority[i]) {
        dumb_page[i] = c;
        dumb_priority[i] = priority;
    }
}

void dumb_set_pixel(int64_t x, int64_t y, char c, signed char priority) {
    dumb_set_cell(x, y, static_cast<unsigned char>(c), priority);
}

uint32_t pack_char(const char *bytes, size_t n) {
    uint32_t packed = 0;
    for (size_t k = 0; k < n; k++)
        packed |= uint32_t(static_cast<unsigned char>(bytes[k])) << (8 * k);
    return packed;
}

// Offsets k along the long axis for which start + sign*k lies inside [0, size).
void clip_steps(int64_t start, int sign, int64_t size, int64_t *lo, int64_t *hi) {
    int64_t a = sign > 0 ? -start : start - (size - 1);
    int64_t b = sign > 0 ? size - 1 - start : start;
    if (a > *lo) *lo = a;
    if (b < *hi) *hi = b;
}

// Offset of the short axis at step k: exact offset plus one half, truncated toward zero.
int64_t cross_offset(int64_t k, int64_t d_short, int64_t d_long) {
    return int64_t(std::trunc(double(k) * double(d_short) / double(d_long) + 0.5));
}

}  // namespace

void DUMB_options() {
    int first = c_token;
    // Stands if a size expression below fails, so show and save still tell the size in force.
    term_options = strprintf("%d %d", dumb_xmax, dumb_ymax);
    if (!END_OF_COMMAND()) {
        double cols = real_expression();
        if (!END_OF_COMMAND()) {
            double rows = real_expression();
            cols = std::trunc(cols);
            rows = std::trunc(rows);
            bool ok = std::isfinite(cols) && std::isfinite(rows) && cols >= 1 && rows >= 1 &&
                      cols * rows <= double(DUMB_MAX_CELLS);
            if (!ok) {
                term_options = strprintf("%d %d", dumb_xmax, dumb_ymax);
                int_error(strprintf("dumb terminal size must be at least 1 by 1 and at most %lld "
                                    "cells",
                                    DUMB_MAX_CELLS),
                          first);
            }
            dumb_xmax = int(cols);
            dumb_ymax = int(rows);
            current_term().xmax = unsigned(dumb_xmax);
            current_term().ymax = unsigned(dumb_ymax);
        }
    }
    term_options = strprintf("%d %d", dumb_xmax, dumb_ymax);
}

void DUMB_init() {
    DUMB_reset();
    with_memory("dumb terminal", [] {
        const size_t cells = size_t(dumb_xmax) * size_t(dumb_ymax);
        dumb_page.assign(cells, ' ');
        dumb_priority.assign(cells, PRI_BLANK);
    });
    page_w = dumb_xmax;
    page_h = dumb_ymax;
}

void DUMB_reset() {
    std::vector<uint32_t>().swap(dumb_page);
    std::vector<signed char>().swap(dumb_priority);
    page_w = page_h = 0;
}

void DUMB_graphics() {
    dumb_on_screen = isatty(term_output_fd()) == 1;
    std::fill(dumb_page.begin(), dumb_page.end(), uint32_t(' '));
    std::fill(dumb_priority.begin(), dumb_priority.end(), static_cast<signed char>(PRI_BLANK));
}

void DUMB_move(unsigned int x, unsigned int y) {
    dumb_x = x;
    dumb_y = y;
}

void DUMB_linetype(int type) {
    // Types below -2 are never passed by the renderers; they draw as the border.
    if (type <= -2)
        dumb_pen = BORDER_PEN;
    else if (type == -1)
        dumb_pen = AXIS_PEN;
    else
        dumb_pen = pen_type[type % 7];
}

void DUMB_vector(unsigned int x, unsigned int y) {
    char steep, shallow, diagonal, end;
    signed char priority;
    if (dumb_pen == AXIS_PEN) {
        steep = ':', shallow = '.', diagonal = end = '+', priority = PRI_AXIS;
    } else if (dumb_pen == BORDER_PEN) {
        steep = '|', shallow = '-', diagonal = end = '+', priority = PRI_BORDER;
    } else {
        steep = shallow = diagonal = end = dumb_pen, priority = PRI_LINE;
    }

    int64_t x0 = dumb_x, y0 = dumb_y, x1 = x, y1 = y;
    int64_t dx = x1 - x0, dy = y1 - y0;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;

    // Only the steps that can land on the page are walked, so a line from far outside
    // costs no more than one across the page.
    if (ady > adx) {
        dumb_set_pixel(x0, y0, end, priority);
        int64_t lo = 1, hi = ady - 1;
        clip_steps(y0, sy, page_h, &lo, &hi);
        for (int64_t k = lo; k <= hi; k++)
            dumb_set_pixel(x0 + cross_offset(k, dx, ady), y0 + sy * k, steep, priority);
        dumb_set_pixel(x1, y1, end, priority);
    } else if (adx > ady) {
        dumb_set_pixel(x0, y0, end, priority);
        int64_t lo = 1, hi = adx - 1;
        clip_steps(x0, sx, page_w, &lo, &hi);
        for (int64_t k = lo; k <= hi; k++)
            dumb_set_pixel(x0 + sx * k, y0 + cross_offset(k, dy, adx), shallow, priority);
        dumb_set_pixel(x1, y1, end, priority);
    } else {
        int64_t lo = 0, hi = adx;
        clip_steps(x0, sx, page_w, &lo, &hi);
        clip_steps(y0, sy, page_h, &lo, &hi);
        for (int64_t k = lo; k <= hi; k++)
            dumb_set_pixel(x0 + sx * k, y0 + sy * k, diagonal, priority);
    }
    dumb_x = x1;
    dumb_y = y1;
}

void DUMB_point(unsigned int x, unsigned int y, int number) {
    dumb_set_pixel(x, y, number < 0 ? '.' : char('A' + number % 26), PRI_POINT);
}

void DUMB_put_text(unsigned int x, unsigned int y, const char *text) {
    // On a screen, control bytes of a title or label are shown, not obeyed (ESC ] 0 ; would
    // retitle the window); a page written to a file keeps the bytes as they are.
    std::string shown;
    const char *str = text;
    if (dumb_on_screen) {
        shown = visible_text(text, false);
        str = shown.c_str();
    }
    int64_t length = int64_t(utf8_length(str));
    int64_t start = x;
    // Text that would run past the right edge is moved left, but never past column 0.
    if (start + length > page_w) start = page_w - length;
    if (start < 0) start = 0;
    size_t at = 0;
    for (int64_t i = 0; i < length && start + i < page_w; i++) {
        // A byte that is no UTF-8 takes a cell of its own, as every byte did before.
        int len;
        utf8_decode(str + at, &len);
        dumb_set_cell(start + i, y, pack_char(str + at, size_t(len)), PRI_TEXT);
        at += size_t(len);
    }
}

void DUMB_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int) {
    char pen = dumb_pen;
    int64_t px = dumb_x, py = dumb_y;
    dumb_pen = '>';
    DUMB_move(sx, sy);
    DUMB_vector(ex, ey);
    dumb_pen = pen;
    dumb_x = px;
    dumb_y = py;
}

void DUMB_text() {
    // Every page begins with a form feed; the last row has no newline, so the next
    // page's form feed follows it directly. Trailing blanks are never written.
    fputc('\f', outfile);
    std::string line;
    for (int row = page_h - 1; row >= 0; row--) {
        const uint32_t *cells = dumb_page.data() + size_t(row) * size_t(page_w);
        int last = page_w - 1;
        while (last >= 0 && cells[last] == ' ') last--;
        line.clear();
        for (int col = 0; col <= last; col++)
            for (uint32_t c = cells[col]; c != 0; c >>= 8) line += char(c & 0xFF);
        fwrite(line.data(), 1, line.size(), outfile);
        if (row != 0) fputc('\n', outfile);
    }
    fflush(outfile);
}
