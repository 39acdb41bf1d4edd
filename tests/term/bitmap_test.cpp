// The bitmap canvas: sizes, colour planes, the turned raster mode, dashed lines against a
// step-by-step model of the line rule, and the raster fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/util.h"
#include "term/bitmap.h"

namespace {

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        b_setlinetype(0);
        b_lastx = b_lasty = 1000;  // no joint with the first line drawn
        b_charsize(0);
    }
    void TearDown() override { b_freebitmap(); }
    // Set pixels of plane 0 in canvas coordinates.
    static std::set<std::pair<unsigned, unsigned>> lit(unsigned plane = 0) {
        std::set<std::pair<unsigned, unsigned>> out;
        for (unsigned x = 0; x < b_xsize; x++)
            for (unsigned y = 0; y < b_ysize; y++)
                if (b_getpixel(plane, x, y)) out.insert({x, y});
        return out;
    }
};

// The line rule stepped literally, every step, recording where the masked pixels land
// (also outside the canvas).
struct model_line {
    unsigned mask = 0xffff, count = 0;
    long long lastx = 0, lasty = 0;
    std::set<std::pair<long long, long long>> drawn;
    void pixel(long long x, long long y) {
        // Only the neighbourhood of the canvas matters; far steps only turn the mask.
        if (((mask >> count) & 1u) && x >= 0 && y >= 0 && x < 100 && y < 100) drawn.insert({x, y});
        count = (count + 1) % 16;
        lastx = x;
        lasty = y;
    }
    void line(long long x1, long long y1, long long x2, long long y2) {
        if (mask == 0xffff || (x1 != lastx && y1 != lasty)) pixel(x1, y1);
        long long dx = x1 > x2 ? x1 - x2 : x2 - x1, dy = y1 > y2 ? y1 - y2 : y2 - y1;
        int xinc = x2 > x1 ? 1 : (x2 < x1 ? -1 : 0), yinc = y2 > y1 ? 1 : (y2 < y1 ? -1 : 0);
        long long x = x1, y = y1, e = 0;
        if (dx > dy) {
            while (x != x2) {
                x += xinc;
                e += dy;
                if (e >= dx - e) {
                    y += yinc;
                    e -= dx;
                }
                pixel(x, y);
            }
        } else {
            while (y != y2) {
                y += yinc;
                e += dx;
                if (e >= dy - e) {
                    x += xinc;
                    e -= dy;
                }
                pixel(x, y);
            }
        }
    }
};

TEST_F(BitmapTest, sizes_round_up_to_whole_bands) {
    b_makebitmap(100, 50, 1);
    EXPECT_EQ(b_xsize, 104u);
    EXPECT_EQ(b_ysize, 56u);
    EXPECT_EQ(b_psize, 7u);
    EXPECT_EQ(b_p.size(), 7u);
    b_makebitmap(8, 8, 3);
    EXPECT_EQ(b_xsize, 8u);
    EXPECT_EQ(b_ysize, 8u);
    EXPECT_EQ(b_p.size(), 3u);
    // 8.1 / 8 + 0.9 = 1.9125: still one band.
    b_makebitmap(8.1, 15, 1);
    EXPECT_EQ(b_xsize, 8u);
    EXPECT_EQ(b_ysize, 16u);
}

TEST_F(BitmapTest, absurd_sizes_fail_cleanly) {
    EXPECT_THROW(b_makebitmap(1e12, 1e12, 4), command_abort);
    EXPECT_TRUE(b_p.empty());
    EXPECT_THROW(b_makebitmap(2e5, 2e5, 4), command_abort);
    EXPECT_TRUE(b_p.empty());
    b_makebitmap(-5, std::nan(""), 1);  // nothing to draw on, but no fault
    EXPECT_EQ(b_xsize, 0u);
    b_setpixel(0, 0, 1);
    b_line(0, 0, 50, 50);
}

TEST_F(BitmapTest, colour_sets_and_clears_every_plane) {
    b_makebitmap(16, 16, 3);
    b_setpixel(3, 9, 7);
    b_setpixel(3, 9, 5);
    EXPECT_TRUE(b_getpixel(0, 3, 9));
    EXPECT_FALSE(b_getpixel(1, 3, 9));
    EXPECT_TRUE(b_getpixel(2, 3, 9));
    // Bit 1 of byte 3 in band 1.
    EXPECT_EQ(b_p[2 * b_psize + 1][3], 0x02);
    b_setpixel(3, 9, 0);
    EXPECT_TRUE(lit(0).empty());
    EXPECT_TRUE(lit(2).empty());
    // Outside the canvas: ignored.
    b_setpixel(16, 0, 7);
    b_setpixel(0, 16, 7);
    EXPECT_TRUE(lit(0).empty());
}

TEST_F(BitmapTest, raster_mode_turns_points_a_quarter_turn) {
    b_makebitmap(16, 24, 1);
    b_rastermode = true;
    b_setpixel(0, 0, 1);
    b_setpixel(5, 2, 1);
    b_setpixel(24, 0, 1);  // beyond the turned width: ignored
    std::set<std::pair<unsigned, unsigned>> expected = {{0, 23}, {2, 18}};
    EXPECT_EQ(lit(), expected);
}

TEST_F(BitmapTest, dash_masks_by_line_type) {
    b_makebitmap(32, 8, 1);
    b_setlinetype(1);  // 0x5555: every other pixel
    b_line(0, 0, 7, 0);
    std::set<std::pair<unsigned, unsigned>> expected = {{0, 0}, {2, 0}, {4, 0}, {6, 0}};
    EXPECT_EQ(lit(), expected);
    b_setlinetype(9);  // 9 mod 7 = 2
    EXPECT_EQ(b_linemask, 0x3333u);
    b_setlinetype(-1);
    EXPECT_EQ(b_linemask, 0x1111u);
    b_setlinetype(13);  // 13 mod 7 = 6
    EXPECT_EQ(b_linemask, 0x5f5fu);
}

TEST_F(BitmapTest, dash_pattern_runs_on_through_polyline_joints) {
    b_makebitmap(32, 8, 1);
    b_setlinetype(2);  // 2 on, 2 off
    b_move(0, 0);
    b_vector(3, 0);
    b_vector(7, 0);
    // The joint (3, 0) is not taken twice, so the pattern keeps its rhythm.
    std::set<std::pair<unsigned, unsigned>> expected = {{0, 0}, {1, 0}, {4, 0}, {5, 0}};
    EXPECT_EQ(lit(), expected);
    // A new line type starts the pattern afresh.
    b_setlinetype(2);
    b_line(10, 5, 13, 5);
    EXPECT_TRUE(b_getpixel(0, 10, 5) || b_getpixel(0, 11, 5));
}

TEST_F(BitmapTest, lines_match_the_stepwise_rule) {
    struct {
        int type;
        bool raster;
        std::vector<std::vector<long long>> polyline;
    } cases[] = {
        {0, false, {{0, 0}, {37, 11}, {5, 30}, {5, 2}, {40, 2}}},
        {2, false, {{3, 3}, {20, 45}, {44, 45}, {0, 0}}},
        {6, true, {{1, 1}, {30, 9}, {2, 38}, {2, 2}}},
        {1, false, {{0, 39}, {39, 0}, {20, 20}, {20, 21}}},
        // Far outside on one side or both: the skipped steps still turn the mask.
        {4, false, {{3000000, 10}, {3, 30}, {20, 3000000}, {3000000, 2999999}, {0, 0}}},
        {5, true, {{0, 7}, {2000001, 9}, {12, 1999999}, {0, 0}}},
    };
    for (const auto &c : cases) {
        b_makebitmap(48, 40, 1);
        b_rastermode = c.raster;
        b_setlinetype(c.type);
        b_lastx = b_lasty = 0;
        model_line model;
        model.mask = b_linemask;
        auto &pts = c.polyline;
        b_move(static_cast<unsigned>(pts[0][0]), static_cast<unsigned>(pts[0][1]));
        for (size_t i = 1; i < pts.size(); i++) {
            b_vector(static_cast<unsigned>(pts[i][0]), static_cast<unsigned>(pts[i][1]));
            model.line(pts[i - 1][0], pts[i - 1][1], pts[i][0], pts[i][1]);
        }
        std::set<std::pair<unsigned, unsigned>> expected;
        long long w = c.raster ? b_ysize : b_xsize, h = c.raster ? b_xsize : b_ysize;
        for (auto [x, y] : model.drawn) {
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            if (c.raster)
                expected.insert({unsigned(y), unsigned(b_ysize - 1 - x)});
            else
                expected.insert({unsigned(x), unsigned(y)});
        }
        EXPECT_EQ(lit(), expected) << "case of type " << c.type;
        EXPECT_EQ(b_maskcount, model.count) << "case of type " << c.type;
    }
}

TEST_F(BitmapTest, lines_across_the_whole_coordinate_range_end_promptly) {
    b_makebitmap(48, 40, 1);
    b_setlinetype(1);
    // The first pixel and 2^32 - 1 steps turn the mask 2^32 times: back to 0.
    b_line(0, 0, 4294967295u, 1);
    EXPECT_EQ(b_maskcount, 0u);
    EXPECT_EQ(b_lastx, 4294967295u);
    b_line(4294967295u, 4294967295u, 0, 3);
    EXPECT_TRUE(b_getpixel(0, 0, 3) || b_getpixel(0, 1, 3) || b_getpixel(0, 2, 3) ||
                b_getpixel(0, 3, 3));
}

TEST_F(BitmapTest, small_font_glyphs_from_the_published_examples) {
    auto glyph = [](int c) {
        return std::vector<uint32_t>(fnt5x9.begin() + (c - 32) * 9, fnt5x9.begin() + (c - 31) * 9);
    };
    EXPECT_EQ(glyph('A'),
              (std::vector<uint32_t>{0x0, 0x0, 0x11, 0x11, 0x1f, 0x11, 0x11, 0xa, 0x4}));
    EXPECT_EQ(glyph('_'), (std::vector<uint32_t>{0x0, 0x0, 0x1f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(glyph(' '), std::vector<uint32_t>(9, 0));
    EXPECT_EQ(glyph('g'),
              (std::vector<uint32_t>{0xe, 0x11, 0x16, 0x19, 0x11, 0x19, 0x16, 0x0, 0x0}));
    EXPECT_EQ(glyph(127), std::vector<uint32_t>(9, 0x1f));
}

TEST_F(BitmapTest, fonts_keep_to_their_sizes_and_baselines) {
    struct {
        unsigned code, hbits, vbits, hchar, vchar, baseline;
        const uint32_t *table;
    } fonts[] = {{0, 5, 9, 7, 11, 2, fnt5x9.data()},
                 {1, 9, 17, 13, 21, 4, fnt9x17.data()},
                 {2, 13, 25, 19, 31, 6, fnt13x25.data()}};
    for (const auto &f : fonts) {
        b_charsize(f.code);
        EXPECT_EQ(b_font, f.table);
        EXPECT_EQ(b_hbits, f.hbits);
        EXPECT_EQ(b_vbits, f.vbits);
        EXPECT_EQ(b_hchar, f.hchar);
        EXPECT_EQ(b_vchar, f.vchar);
        for (int c = 32; c < 128; c++)
            for (unsigned i = 0; i < f.vbits; i++)
                EXPECT_EQ(f.table[(c - 32) * f.vbits + i] >> f.hbits, 0u) << c;
        // Capitals stand on the baseline; the block fills the whole glyph.
        for (int c : {'A', 'E', 'H', 'Z'}) {
            const uint32_t *g = f.table + (c - 32) * f.vbits;
            for (unsigned i = 0; i < f.baseline; i++) EXPECT_EQ(g[i], 0u) << c;
            EXPECT_NE(g[f.baseline], 0u) << c;
            EXPECT_NE(g[f.vbits - 1], 0u) << c;
        }
        const uint32_t *block = f.table + 95 * f.vbits;
        for (unsigned i = 0; i < f.vbits; i++) EXPECT_EQ(block[i], (1u << f.hbits) - 1);
    }
    EXPECT_THROW(b_charsize(3), command_abort);
}

TEST_F(BitmapTest, characters_upright_and_turned) {
    b_makebitmap(64, 64, 1);
    b_putc(10, 20, 'A', 0);
    // The apex (row 8, column 2) and the bar (row 4, columns 0 to 4).
    EXPECT_TRUE(b_getpixel(0, 13, 28));
    for (unsigned k = 0; k < 5; k++) EXPECT_TRUE(b_getpixel(0, 11 + k, 24));
    EXPECT_FALSE(b_getpixel(0, 10, 24));
    EXPECT_EQ(lit().size(), 16u);
    b_freebitmap();
    b_makebitmap(64, 64, 1);
    // Turned: row i, column k lands at (x - i, y + k + 1).
    b_putc(40, 20, 'A', 1);
    EXPECT_TRUE(b_getpixel(0, 32, 23));
    for (unsigned k = 0; k < 5; k++) EXPECT_TRUE(b_getpixel(0, 36, 21 + k));
    EXPECT_EQ(lit().size(), 16u);
}

TEST_F(BitmapTest, underscores_fill_their_cell) {
    b_makebitmap(64, 32, 1);
    b_putc(10, 5, '_', 0);
    std::set<std::pair<unsigned, unsigned>> expected;
    for (unsigned x = 10; x <= 16; x++) expected.insert({x, 7});
    EXPECT_EQ(lit(), expected);
    b_freebitmap();
    b_makebitmap(64, 64, 1);
    b_charsize(2);  // columns -3 to 15 of a 19-pixel cell, baseline row 6
    b_putc(40, 10, '_', 1);
    expected.clear();
    for (unsigned y = 8; y <= 26; y++) expected.insert({34, y});
    EXPECT_EQ(lit(), expected);
}

TEST_F(BitmapTest, strings_centre_on_y_and_advance_one_cell) {
    b_makebitmap(96, 64, 1);
    b_text_angle(0);
    // Block glyphs at y - 11/2 = 15, cells of 7 pixels; a byte without a glyph leaves a gap.
    b_put_text(0, 20, "\x7f\x01\x7f");
    auto px = lit();
    EXPECT_TRUE(px.count({1, 15}));
    EXPECT_TRUE(px.count({5, 23}));
    EXPECT_FALSE(px.count({1, 14}));
    EXPECT_FALSE(px.count({8, 15}));
    EXPECT_TRUE(px.count({15, 15}));
    EXPECT_EQ(px.size(), 2u * 45u);
    b_freebitmap();
    b_makebitmap(96, 64, 1);
    EXPECT_EQ(b_text_angle(1), 1);
    // Turned: x moves right by 5, each next character 7 higher.
    b_put_text(20, 0, "\x7f\x7f");
    px = lit();
    EXPECT_TRUE(px.count({25, 1}));
    EXPECT_TRUE(px.count({17, 5}));
    EXPECT_TRUE(px.count({25, 8}));
    EXPECT_TRUE(px.count({17, 12}));
    EXPECT_FALSE(px.count({26, 1}));
    EXPECT_EQ(px.size(), 2u * 45u);
    b_text_angle(0);
    // Text running off the canvas edges is cut, not wrapped.
    b_freebitmap();
    b_makebitmap(16, 16, 1);
    b_put_text(4294967290u, 2, "\x7f\x7f\x7f");
    b_put_text(12, 2, "\x7f\x7f");
    for (auto [x, y] : lit()) EXPECT_GE(x, 13u);
}

}  // namespace
