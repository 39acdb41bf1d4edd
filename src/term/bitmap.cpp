// The bitmap canvas of the raster printers: pixels in bit planes, dashed lines, and text
// from three raster fonts. The two larger fonts are the small one enlarged, so that the
// three share one design and their baselines (rows 2, 4 and 6) line up by construction.
#include "term/bitmap.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

#include "core/utf8.h"
#include "core/util.h"
#include "term/term.h"

// Keeps one canvas of bit planes in global state and draws pixels, dashed lines and text into it.
// b_makebitmap must come first, since it sizes the canvas and resets the pen, and b_charsize must
// choose a font before text can show. Lines and glyphs both end in set_picture_pixel, which
// applies raster mode, and then store_pixel, which clips and writes all planes. b_move and
// b_vector track the pen and pass segments to b_line, which carries the dash position from one
// segment to the next. The font tables are computed at compile time from the drawn glyphs.
std::vector<b_band> b_p;
unsigned int b_xsize = 0, b_ysize = 0, b_psize = 0, b_planes = 0;
unsigned int b_value = 1;
unsigned int b_currx = 0, b_curry = 0;
// b_maskcount is used as a shift count into the mask, so every update reduces it modulo 16.
unsigned int b_linemask = 0xffff, b_maskcount = 0;
unsigned int b_lastx = 0, b_lasty = 0;
unsigned int b_angle = 0;
bool b_rastermode = false;
// Null until b_charsize has run; put_char draws nothing while it is null.
const uint32_t *b_font = nullptr;
unsigned int b_hchar = 0, b_vchar = 0, b_hbits = 0, b_vbits = 0;
// Indexed by line type + 2 and read from bit 0 upwards, one bit per pixel step: 0x1111 sets one
// pixel in four, 0x0f0f gives four on and four off.
const unsigned int b_pattern[9] = {0xffff, 0x1111, 0xffff, 0x5555, 0x3333,
                                   0x7777, 0x3f3f, 0x0f0f, 0x5f5f};

namespace {

// The 5 x 9 glyphs, top row first, '#' for a set pixel; the baseline is the seventh row,
// the last two hold descenders.
constexpr const char *font_art[96] = {
    "..... ..... ..... ..... ..... ..... ..... ..... .....",  // 32 space
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. ..... .....",  // 33 !
    ".#.#. .#.#. .#.#. ..... ..... ..... ..... ..... .....",  // 34 "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. ..... .....",  // 35 #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#.. ..... .....",  // 36 $
    "##... ##..# ...#. ..#.. .#... #..## ...## ..... .....",  // 37 %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# ..... .....",  // 38 &
    "..#.. ..#.. .#... ..... ..... ..... ..... ..... .....",  // 39 '
    "...#. ..#.. .#... .#... .#... ..#.. ...#. ..... .....",  // 40 (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#... ..... .....",  // 41 )
    "..... ..#.. #.#.# .###. #.#.# ..#.. ..... ..... .....",  // 42 *
    "..... ..#.. ..#.. ##### ..#.. ..#.. ..... ..... .....",  // 43 +
    "..... ..... ..... ..... ..... .##.. ..#.. .#... .....",  // 44 ,
    "..... ..... ..... ##### ..... ..... ..... ..... .....",  // 45 -
    "..... ..... ..... ..... ..... .##.. .##.. ..... .....",  // 46 .
    "..... ....# ...#. ..#.. .#... #.... ..... ..... .....",  // 47 /
    ".###. #...# #..## #.#.# ##..# #...# .###. ..... .....",  // 48 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....",  // 49 1
    ".###. #...# ....# ...#. ..#.. .#... ##### ..... .....",  // 50 2
    "##### ...#. ..#.. ...#. ....# #...# .###. ..... .....",  // 51 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#. ..... .....",  // 52 4
    "##### #.... ####. ....# ....# #...# .###. ..... .....",  // 53 5
    "..##. .#... #.... ####. #...# #...# .###. ..... .....",  // 54 6
    "##### ....# ...#. ..#.. .#... .#... .#... ..... .....",  // 55 7
    ".###. #...# #...# .###. #...# #...# .###. ..... .....",  // 56 8
    ".###. #...# #...# .#### ....# ...#. .##.. ..... .....",  // 57 9
    "..... .##.. .##.. ..... .##.. .##.. ..... ..... .....",  // 58 :
    "..... .##.. .##.. ..... .##.. ..#.. .#... ..... .....",  // 59 ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#. ..... .....",  // 60 <
    "..... ..... ##### ..... ##### ..... ..... ..... .....",  // 61 =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#... ..... .....",  // 62 >
    ".###. #...# ....# ...#. ..#.. ..... ..#.. ..... .....",  // 63 ?
    ".###. #...# ....# .##.# #.#.# #.#.# .###. ..... .....",  // 64 @
    "..#.. .#.#. #...# #...# ##### #...# #...# ..... .....",  // 65 A
    "####. #...# #...# ####. #...# #...# ####. ..... .....",  // 66 B
    ".###. #...# #.... #.... #.... #...# .###. ..... .....",  // 67 C
    "###.. #..#. #...# #...# #...# #..#. ###.. ..... .....",  // 68 D
    "##### #.... #.... ####. #.... #.... ##### ..... .....",  // 69 E
    "##### #.... #.... ####. #.... #.... #.... ..... .....",  // 70 F
    ".###. #...# #.... #.### #...# #...# .#### ..... .....",  // 71 G
    "#...# #...# #...# ##### #...# #...# #...# ..... .....",  // 72 H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....",  // 73 I
    "..### ...#. ...#. ...#. ...#. #..#. .##.. ..... .....",  // 74 J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...# ..... .....",  // 75 K
    "#.... #.... #.... #.... #.... #.... ##### ..... .....",  // 76 L
    "#...# ##.## #.#.# #.#.# #...# #...# #...# ..... .....",  // 77 M
    "#...# #...# ##..# #.#.# #..## #...# #...# ..... .....",  // 78 N
    ".###. #...# #...# #...# #...# #...# .###. ..... .....",  // 79 O
    "####. #...# #...# ####. #.... #.... #.... ..... .....",  // 80 P
    ".###. #...# #...# #...# #.#.# #..#. .##.# ..... .....",  // 81 Q
    "####. #...# #...# ####. #.#.. #..#. #...# ..... .....",  // 82 R
    ".#### #.... #.... .###. ....# ....# ####. ..... .....",  // 83 S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..... .....",  // 84 T
    "#...# #...# #...# #...# #...# #...# .###. ..... .....",  // 85 U
    "#...# #...# #...# #...# #...# .#.#. ..#.. ..... .....",  // 86 V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. ..... .....",  // 87 W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...# ..... .....",  // 88 X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.. ..... .....",  // 89 Y
    "##### ....# ...#. ..#.. .#... #.... ##### ..... .....",  // 90 Z
    ".###. .#... .#... .#... .#... .#... .###. ..... .....",  // 91 [
    "..... #.... .#... ..#.. ...#. ....# ..... ..... .....",  // 92 backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###. ..... .....",  // 93 ]
    "..#.. .#.#. #...# ..... ..... ..... ..... ..... .....",  // 94 ^
    "..... ..... ..... ..... ..... ..... ##### ..... .....",  // 95 _
    ".#... ..#.. ...#. ..... ..... ..... ..... ..... .....",  // 96 `
    "..... ..... .###. ....# .#### #...# .#### ..... .....",  // 97 a
    "#.... #.... #.##. ##..# #...# #...# ####. ..... .....",  // 98 b
    "..... ..... .###. #.... #.... #...# .###. ..... .....",  // 99 c
    "....# ....# .##.# #..## #...# #...# .#### ..... .....",  // 100 d
    "..... ..... .###. #...# ##### #.... .###. ..... .....",  // 101 e
    "..##. .#..# .#... ###.. .#... .#... .#... ..... .....",  // 102 f
    "..... ..... .##.# #..## #...# #..## .##.# #...# .###.",  // 103 g
    "#.... #.... #.##. ##..# #...# #...# #...# ..... .....",  // 104 h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. ..... .....",  // 105 i
    "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##..",  // 106 j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#. ..... .....",  // 107 k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ..... .....",  // 108 l
    "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.# ..... .....",  // 109 m
    "..... ..... #.##. ##..# #...# #...# #...# ..... .....",  // 110 n
    "..... ..... .###. #...# #...# #...# .###. ..... .....",  // 111 o
    "..... ..... ####. #...# #...# #...# ####. #.... #....",  // 112 p
    "..... ..... .#### #...# #...# #...# .#### ....# ....#",  // 113 q
    "..... ..... #.##. ##..# #.... #.... #.... ..... .....",  // 114 r
    "..... ..... .###. #.... .###. ....# ####. ..... .....",  // 115 s
    ".#... .#... ###.. .#... .#... .#..# ..##. ..... .....",  // 116 t
    "..... ..... #...# #...# #...# #..## .##.# ..... .....",  // 117 u
    "..... ..... #...# #...# #...# .#.#. ..#.. ..... .....",  // 118 v
    "..... ..... #...# #...# #.#.# #.#.# .#.#. ..... .....",  // 119 w
    "..... ..... #...# .#.#. ..#.. .#.#. #...# ..... .....",  // 120 x
    "..... ..... #...# #...# #...# #...# .#### ....# .###.",  // 121 y
    "..... ..... ##### ...#. ..#.. .#... ##### ..... .....",  // 122 z
    "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#. ..... .....",  // 123 {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..... .....",  // 124 |
    ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#... ..... .....",  // 125 }
    "..... ..... .#... #.#.# ...#. ..... ..... ..... .....",  // 126 ~
    "##### ##### ##### ##### ##### ##### ##### ##### #####",  // 127 block
};

constexpr unsigned SMALL_W = 5, SMALL_H = 9;

// Packs each drawing into one word per row, column k in bit k, and turns the rows over so that the
// bottom one comes first. The foot of "L", "#####" in drawn row 6, becomes 31 in word 8 - 6 = 2,
// the baseline row.
constexpr std::array<uint32_t, 96 * SMALL_H> make_small() {
    std::array<uint32_t, 96 * SMALL_H> out{};
    for (unsigned g = 0; g < 96; g++) {
        const char *p = font_art[g];
        for (unsigned row = 0; row < SMALL_H; row++) {
            uint32_t w = 0;
            for (unsigned k = 0; k < SMALL_W; k++, p++)
                if (*p == '#') w |= uint32_t{1} << k;
            // Steps over the blank between row groups; after the ninth group p rests on the
            // terminator and stays there.
            if (*p == ' ') p++;
            out[g * SMALL_H + (SMALL_H - 1 - row)] = w;
        }
    }
    return out;
}

// Enlarges by s with s - 1 pixels between neighbouring source pixels (5 x 9 becomes
// 4s+1 x 8s+1): an in-between pixel is set where it lies on a stroke joining set pixels,
// horizontally, vertically or diagonally, or inside a filled 2 x 2 block.
template <unsigned S>
constexpr std::array<uint32_t, 96 * (8 * S + 1)>
make_large(const std::array<uint32_t, 96 * SMALL_H> &small) {
    constexpr unsigned W = 4 * S + 1, H = 8 * S + 1;
    std::array<uint32_t, 96 * H> out{};
    for (unsigned g = 0; g < 96; g++) {
        // Reads source pixel (i, j), with j counted from the bottom as in the packed table.
        auto src = [&](unsigned i, unsigned j) {
            return i < SMALL_W && j < SMALL_H && ((small[g * SMALL_H + j] >> i) & 1u);
        };
        for (unsigned Y = 0; Y < H; Y++) {
            uint32_t w = 0;
            for (unsigned X = 0; X < W; X++) {
                // Splits the target position into a source pixel and an offset towards the next
                // one. With S = 3, X = 7 is one third of the way from column 2 to column 3. The
                // last column X = 4S has fx = 0 and the last row Y = 8S has fy = 0, so looking at
                // i + 1 or j + 1 never leaves the glyph.
                unsigned i = X / S, fx = X % S, j = Y / S, fy = Y % S;
                bool on;
                // With S = 2 the one inner offset is (1, 1), which lies on both diagonals, so
                // either diagonal pair sets it; with S = 3 each of the four inner offsets lies on
                // exactly one diagonal.
                if (fx == 0 && fy == 0)
                    on = src(i, j);
                else if (fy == 0)
                    on = src(i, j) && src(i + 1, j);
                else if (fx == 0)
                    on = src(i, j) && src(i, j + 1);
                else
                    on = (fx == fy && src(i, j) && src(i + 1, j + 1)) ||
                         (fx + fy == S && src(i + 1, j) && src(i, j + 1)) ||
                         (src(i, j) && src(i + 1, j) && src(i, j + 1) && src(i + 1, j + 1));
                if (on) w |= uint32_t{1} << X;
            }
            out[g * H + Y] = w;
        }
    }
    return out;
}

// The resulting glyph sizes, 5 x 9, 9 x 17 and 13 x 25, must agree with the b_hbits and b_vbits
// that b_charsize sets, because put_char finds a glyph by stepping b_vbits words.
constexpr std::array<uint32_t, 96 * 9> small_font = make_small();
constexpr std::array<uint32_t, 96 * 17> medium_font = make_large<2>(small_font);
constexpr std::array<uint32_t, 96 * 25> large_font = make_large<3>(small_font);

// Far more than any printer page at any sensible size; beyond it "set size" went astray.
constexpr unsigned long long B_MAX_BYTES = 1ull << 28;
// Limits each side before it is converted to an integer, which also keeps the product of width and
// bands at or below 2^45.
constexpr double B_MAX_SIDE = 1 << 24;

// Releases the rows before raising the error, because control does not come back from int_error to
// do it later.
[[noreturn]] void bitmap_out_of_memory() {
    b_freebitmap();
    int_error("out of memory for bitmap buffer", WITHOUT_CARET);
}

// Whole sizes round up to the next multiple of 8: 97 gives 13.025, so 13 bands and 104 pixels,
// while 96 gives 12.9, so 12 bands and 96 pixels.
unsigned round_up_8(double size) {
    // Integer part of size / 8 + 0.9, times 8; NaN and negatives give an empty side.
    double bands = size / 8 + 0.9;
    // Written as a negated comparison because comparisons with NaN are false, so NaN takes this
    // exit too.
    if (!(bands >= 1)) return 0;
    // Must precede the cast: converting a double too large for unsigned is undefined.
    if (bands * 8 > B_MAX_SIDE) bitmap_out_of_memory();
    return static_cast<unsigned>(bands) * 8;
}

// Stores a pixel given in canvas coordinates, which may lie outside.
void store_pixel(long long x, long long y, unsigned value) {
    // The sizes are widened to signed so that negative coordinates compare as negative instead of
    // wrapping to large values.
    if (x < 0 || y < 0 || x >= static_cast<long long>(b_xsize) ||
        y >= static_cast<long long>(b_ysize))
        return;
    // Row 13, for example, lies in band 1 under mask 1 << 5.
    unsigned char mask = static_cast<unsigned char>(1u << (y % 8));
    size_t band = static_cast<size_t>(y / 8);
    // Every plane is written, so a zero bit in value erases: value 1 on three planes sets plane 0
    // and clears planes 1 and 2.
    for (unsigned i = 0; i < b_planes; i++) {
        unsigned char &byte = b_p[i * b_psize + band][static_cast<size_t>(x)];
        if ((value >> i) & 1u)
            byte = static_cast<unsigned char>(byte | mask);
        else
            byte = static_cast<unsigned char>(byte & ~mask);
    }
}

// A pixel in picture coordinates (turned in raster mode).
void set_picture_pixel(long long x, long long y, unsigned value) {
    // In raster mode picture x runs down the canvas from its highest row and picture y runs along
    // canvas x, so picture (0, 0) lands at (0, b_ysize - 1). The picture is then b_ysize wide and
    // b_xsize high.
    if (b_rastermode)
        store_pixel(y, static_cast<long long>(b_ysize) - 1 - x, value);
    else
        store_pixel(x, y, value);
}

}  // namespace

// The tables above are local to this source; these references give them names that others can link
// to, without a copy.
const std::array<uint32_t, 96 * 9> &fnt5x9 = small_font;
const std::array<uint32_t, 96 * 17> &fnt9x17 = medium_font;
const std::array<uint32_t, 96 * 25> &fnt13x25 = large_font;

// Frees the old canvas first, so that two never take memory at once. Raster mode is switched off
// here, so a caller that wants it must set it afterwards. The line type and the font are left as
// they were.
void b_makebitmap(double x, double y, unsigned int planes) {
    b_freebitmap();
    unsigned xs = round_up_8(x), ys = round_up_8(y);
    // The first factor is widened so that the product is formed in 64 bits. A 1024 x 800 canvas
    // with 3 planes takes 1024 * 100 * 3 = 307200 bytes.
    if (static_cast<unsigned long long>(xs) * (ys / 8) * planes > B_MAX_BYTES)
        bitmap_out_of_memory();
    b_xsize = xs;
    b_ysize = ys;
    b_psize = ys / 8;
    b_planes = planes;
    b_currx = b_curry = 0;
    b_value = 1;
    b_angle = 0;
    b_rastermode = false;
    size_t rows = static_cast<size_t>(planes) * b_psize;
    // With the room reserved, emplace_back below never has to grow the vector, so no growth can
    // fail between allocating a row and handing it to its owner.
    with_memory("bitmap row buffer", [&] { b_p.reserve(rows); });
    try {
        // The trailing parentheses zero the new array, so the canvas starts with all pixels clear.
        for (size_t r = 0; r < rows; r++) b_p.emplace_back(new unsigned char[b_xsize]());
    } catch (const std::bad_alloc &) { bitmap_out_of_memory(); }
}

// Clearing the vector deletes the rows through their owners; shrinking asks for the vector's own
// storage back as well. The size variables keep their values.
void b_freebitmap() {
    b_p.clear();
    b_p.shrink_to_fit();
}

void b_setpixel(unsigned int x, unsigned int y, unsigned int value) {
    // A coordinate that wrapped below zero in unsigned arithmetic arrives as a huge positive
    // number and is clipped in store_pixel.
    set_picture_pixel(x, y, value);
}

bool b_getpixel(unsigned int plane, unsigned int x, unsigned int y) {
    // The sizes outlive b_freebitmap, so the test for an empty b_p is what stops a read after the
    // canvas is released.
    if (plane >= b_planes || x >= b_xsize || y >= b_ysize || b_p.empty()) return false;
    return (b_p[plane * b_psize + y / 8][x] >> (y % 8)) & 1u;
}

// The dash position advances whether or not the pixel is drawn, so gaps take up as many steps as
// they should.
void b_setmaskpixel(unsigned int x, unsigned int y, unsigned int value) {
    if ((b_linemask >> b_maskcount) & 1u) b_setpixel(x, y, value);
    b_maskcount = (b_maskcount + 1) % 16;
    b_lastx = x;
    b_lasty = y;
}

// Plots the start point separately, then walks steps 1 to major with an error counter. Only steps
// that fall inside the picture along the major axis are run; the dash position, the counter and
// the coordinates are computed for the rest, so far-off end points cost no time and the visible
// part looks the same.
void b_line(unsigned int x1, unsigned int y1, unsigned int x2, unsigned int y2) {
    // In a dashed polyline the start equals the end of the previous segment, which has already
    // used its dash step; skipping it here lets the pattern run evenly through the joint.
    if (b_linemask == 0xffff || (x1 != b_lastx && y1 != b_lasty)) b_setmaskpixel(x1, y1, b_value);
    // Signed 64-bit copies let the differences and the steps go below zero.
    long long ax = x1, ay = y1, bx = x2, by = y2;
    long long dx = ax > bx ? ax - bx : bx - ax, dy = ay > by ? ay - by : by - ay;
    int xinc = bx > ax ? 1 : (bx < ax ? -1 : 0), yinc = by > ay ? 1 : (by < ay ? -1 : 0);
    // Walk along the major axis. Steps outside the picture only turn the dash mask, so they
    // are skipped in closed form: after n steps the minor axis has moved
    // floor((2 n minor + major) / (2 major)) times (the counter stays in [-major/2, major/2)).
    bool x_major = dx > dy;
    // An exact diagonal counts as y-major; either choice would give the same pixels.
    long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
    // A single point is finished by now, and leaving here keeps minor_moves from dividing by zero.
    if (major == 0) return;
    long long start = x_major ? ax : ay;
    int inc = x_major ? xinc : yinc;
    // The picture's side along the major axis (raster mode exchanges the canvas sides).
    long long extent = (x_major != b_rastermode) ? b_xsize : b_ysize;
    // Steps n in [lo, hi] keep the major coordinate inside [0, extent).
    long long lo, hi;
    // Going down from 150 to 20 with an extent of 100, major is 130 and lo = 150 - 100 + 1 = 51,
    // whose pixel is 99, the last one inside. hi = 150 is then cut to 130.
    if (inc > 0) {
        lo = 1;
        hi = extent - 1 - start;
    } else {
        lo = start - extent + 1;
        hi = start;
    }
    if (lo < 1) lo = 1;
    if (hi > major) hi = major;
    // With major 10 and minor 4, n = 1, 2, 3, 4 give 0, 1, 1, 2 moves, just as the loop would. The
    // 128-bit type is needed because 2 * n * minor can exceed 64 bits for 32-bit coordinates.
    auto minor_moves = [&](long long n) {
        return static_cast<long long>((static_cast<__int128>(2) * n * minor + major) /
                                      (static_cast<__int128>(2) * major));
    };
    if (lo <= hi) {
        // Turns the dash for the lo - 1 steps that are skipped before the picture.
        b_maskcount =
            static_cast<unsigned>((b_maskcount + static_cast<unsigned long long>(lo - 1)) % 16);
        long long k = minor_moves(lo - 1);
        // Restores the error counter as the loop would have left it: with major 10, minor 4 and lo
        // = 3, k is 1 and the counter is 2 * 4 - 1 * 10 = -2.
        long long counter = static_cast<long long>(static_cast<__int128>(lo - 1) * minor -
                                                   static_cast<__int128>(k) * major);
        // Both coordinates stand at step lo - 1, because the loop advances before it plots.
        long long a = start + inc * (lo - 1);
        long long b = (x_major ? ay : ax) + (x_major ? yinc : xinc) * k;
        int binc = x_major ? yinc : xinc;
        for (long long n = lo; n <= hi; n++) {
            a += inc;
            counter += minor;
            // Tests whether twice the counter reaches major, so a tie moves the minor axis;
            // minor_moves rounds the same way.
            if (counter >= major - counter) {
                b += binc;
                counter -= major;
            }
            // Gaps leave the canvas untouched rather than clearing it. The minor coordinate may
            // still be outside here and is left to store_pixel to clip.
            if ((b_linemask >> b_maskcount) & 1u) {
                if (x_major)
                    set_picture_pixel(a, b, b_value);
                else
                    set_picture_pixel(b, a, b_value);
            }
            b_maskcount = (b_maskcount + 1) % 16;
        }
        // Turns the dash for the steps beyond the picture, so that the next segment continues as
        // if the whole line had been drawn.
        b_maskcount =
            static_cast<unsigned>((b_maskcount + static_cast<unsigned long long>(major - hi)) % 16);
    } else {
        b_maskcount =
            static_cast<unsigned>((b_maskcount + static_cast<unsigned long long>(major)) % 16);
    }
    b_lastx = x2;
    b_lasty = y2;
}

// Types above 6 repeat from 0, so 7 uses the mask of 0 and 9 that of 2, and the index stays within
// 0 to 8. The dash restarts, so a new line type begins at bit 0 of its mask.
void b_setlinetype(int linetype) {
    if (linetype > 6) linetype %= 7;
    if (linetype < -2) linetype = -2;
    b_linemask = b_pattern[linetype + 2];
    b_maskcount = 0;
}

// store_pixel looks only at the lowest b_planes bits.
void b_setvalue(unsigned int value) { b_value = value; }

void b_move(unsigned int x, unsigned int y) {
    b_currx = x;
    b_curry = y;
}

// The pen moves to the end point even when the line is clipped, so the next segment starts from
// the true position.
void b_vector(unsigned int x, unsigned int y) {
    b_line(b_currx, b_curry, x, y);
    b_currx = x;
    b_curry = y;
}

// Sets the font, glyph size and cell size together, as put_char relies on all of them matching.
// The cell exceeds the glyph by 2, 4 or 6 pixels each way, which is the gap between characters and
// lines. An unknown size raises an error before anything changes.
void b_charsize(unsigned int size) {
    switch (size) {
    case 0:
        b_font = small_font.data();
        b_hbits = 5, b_vbits = 9, b_hchar = 7, b_vchar = 11;
        break;
    case 1:
        b_font = medium_font.data();
        b_hbits = 9, b_vbits = 17, b_hchar = 13, b_vchar = 21;
        break;
    case 2:
        b_font = large_font.data();
        b_hbits = 13, b_vbits = 25, b_hchar = 19, b_vchar = 31;
        break;
    default: int_error("Unknown character size", WITHOUT_CARET);
    }
}

namespace {

// Draws only the set pixels, leaving the background as it is. The position is the cell's corner at
// the start of the text and its lowest row, and the + 1 leaves a blank column ahead of the glyph.
// At an angle, columns run up y and rows run towards smaller x, a quarter turn anticlockwise.
void put_char(long long x, long long y, int c, unsigned angle) {
    // Bytes without a glyph draw nothing; the caller still advances one cell.
    if (c < 32 || c > 127 || !b_font) return;
    const uint32_t *glyph = b_font + static_cast<size_t>(c - 32) * b_vbits;
    // Underscores fill the whole cell so that a row of them joins up.
    long long first = 0, last = static_cast<long long>(b_hbits) - 1;
    // In the small font this gives columns -1 to 5, seven in all, which after the + 1 cover cell
    // columns 0 to 6.
    if (c == '_') {
        first = (static_cast<long long>(b_hbits) - static_cast<long long>(b_hchar)) / 2;
        last = (static_cast<long long>(b_hbits) + static_cast<long long>(b_hchar)) / 2 - 1;
    }
    for (unsigned i = 0; i < b_vbits; i++) {
        uint32_t w = glyph[i];
        // Needed for more than speed: the underscore ignores the column bits below, so without
        // this its blank rows would be filled too.
        if (w == 0) continue;
        for (long long k = first; k <= last; k++) {
            // The underscore test comes first because its k can be negative or exceed the glyph,
            // and must not be used as a shift.
            if (c != '_' && !((w >> k) & 1u)) continue;
            if (angle == 0)
                set_picture_pixel(x + k + 1, y + i, b_value);
            else
                set_picture_pixel(x - i, y + k + 1, b_value);
        }
    }
}

}  // namespace

void b_putc(unsigned int x, unsigned int y, int c, unsigned int angle) { put_char(x, y, c, angle); }

// Lines turn the dash position even under a solid mask, so the position is saved along with the
// mask.
void b_point(unsigned int x, unsigned int y, int number) {
    const unsigned mask = b_linemask, count = b_maskcount;
    b_linemask = 0xffff;
    do_point(x, y, number);
    b_linemask = mask;
    b_maskcount = count;
}

// Treats the given point as the middle of the text's height and moves half a cell to the lowest
// row: 5 pixels down in the small font, or to the right when the text is turned. Signed positions
// let text start partly off the canvas.
void b_put_text(unsigned int x, unsigned int y, const char *str) {
    long long px = x, py = y;
    if (b_angle == 0)
        py -= b_vchar / 2;
    else
        px += b_vchar / 2;
    // One cell per character: a UTF-8 sequence has no glyph and leaves one blank cell.
    for (const char *p = str; *p;) {
        int len;
        long c = utf8_decode(p, &len);
        // Failed decodes become 0 and large codes become 255; both lie outside 32 to 127, so
        // put_char draws nothing.
        put_char(px, py, c < 0 ? 0 : int(std::min(c, 255L)), b_angle);
        p += len;
        if (b_angle == 0)
            px += b_hchar;
        else
            py += b_hchar;
    }
}

// Any nonzero angle selects the same quarter turn.
int b_text_angle(int angle) {
    b_angle = angle ? 1 : 0;
    return 1;
}
