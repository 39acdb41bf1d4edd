// The raster printer rows, called directly on a temporary output file. No program here
// reads these printer streams, so each test decodes the bytes by the printers' layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "driver_fixture.h"
#include "term/bitmap.h"
#include "term/term.h"

namespace {

// Rows are found by name, so the tests do not depend on the order of term_tbl; a name that is not
// in it gives -1.
int row_of(const char *name) {
    for (int i = 0; i < TERM_COUNT; i++)
        if (std::strcmp(term_tbl[i].name, name) == 0) return i;
    return -1;
}

const char *const RASTER_ROWS[] = {"epson_180dpi", "epson_60dpi", "epson_lx800", "hp500c", "hpljii",
                                   "hpdj",         "hppj",        "nec_cp6",     "pbm",    "starc"};

std::string esc(const std::string &s) { return "\033" + s; }
// Takes numbers so that zero bytes get into the string; in a literal the first "\0" would end it
// when a std::string is made from it.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

std::vector<DriverTest::row> raster_rows() {
    std::vector<DriverTest::row> rows;
    for (const char *n : RASTER_ROWS) rows.push_back({row_of(n), n});
    return rows;
}

// A test picks a row with use() and works through its table entry: graphics sets up the canvas,
// the drawing calls set bits in the planes b_p, and text sends the canvas as printer bytes. The
// canvas, xsize, ysize and the option settings are shared by the tests, so prepare brings them to
// a known state and finish frees a canvas that a test stopped halfway has left.
class RasterTest : public DriverTest {
protected:
    RasterTest() : DriverTest(raster_rows()) {}
    void prepare() override {
        xsize = ysize = 1.0f;
        // Dots are drawn whatever dash another test left behind.
        b_setlinetype(0);
        // Start every test from the first settings of each row.
        use("hp500c", "75");
        use("hpljii", "75");
        // For these three rows an empty text brings back the first settings. The two HP rows above
        // would keep the resolution in force, so theirs has to be named.
        use("hppj", "");
        use("nec_cp6", "");
        use("pbm", "");
        output();
    }
    void finish() override {
        b_freebitmap();
        xsize = ysize = 1.0f;
    }
    // Makes the row current and runs its option parser; returns the option text.
    std::string use(const char *name, const std::string &words) {
        term = row_of(name);
        return options(words);
    }
    term_entry &cur() { return term_tbl[term]; }
    // One picture: graphics, the drawing, text; returns the bytes written.
    std::string picture(const std::function<void()> &draw = [] {}) {
        // Drops leftovers, so that the result holds one picture. The drawing has to run between
        // graphics and text, which open and finish the canvas.
        output();
        cur().graphics();
        draw();
        cur().text();
        return output();
    }
    void dot(unsigned x, unsigned y) {
        // A vector of no length after a move sets the one pixel, in the colour of the current line
        // type.
        cur().move(x, y);
        cur().vector(x, y);
    }
};

// Reads a stream left to right; each expect() consumes what it matched.
struct reader {
    // A reference, so the string must live as long as the reader. When a new picture is assigned
    // to the string, a new reader is made so that pos starts at 0 again.
    const std::string &s;
    size_t pos = 0;
    bool take(const std::string &want) {
        if (s.compare(pos, want.size(), want) != 0) return false;
        pos += want.size();
        return true;
    }
    std::string raw(size_t n) {
        // Near the end substr returns fewer bytes than asked for while pos still moves on by n, so
        // a stream that is too short fails at done() as well.
        std::string out = s.substr(pos, n);
        pos += n;
        return out;
    }
    // A decimal number (with optional sign) followed by the letter end.
    long number(char end) {
        size_t start = pos;
        while (pos < s.size() && s[pos] != end) pos++;
        long v = std::stol(s.substr(start, pos - start));
        pos++;
        return v;
    }
    bool done() const { return pos == s.size(); }
};

TEST_F(RasterTest, options_give_texts_that_read_back) {
    // The order of the cases counts, as the HP rows keep what is not named: the empty text after
    // "100 odd tiff" gives 100 TIFF again. Within one command "rle 300" ends without compression,
    // while in "odd tiff" the later word holds.
    struct {
        const char *row, *words, *text;
    } cases[] = {
        {"nec_cp6", "", "monochrome"},
        {"nec_cp6", "c", "color"},
        {"nec_cp6", "dr", "draft"},
        {"nec_cp6", "monochrome", "monochrome"},
        {"hp500c", "300 rle", "300 RLE"},
        {"hp500c", "rle 300", "300 no comp"},
        {"hp500c", "150 TIFF", "150 TIFF"},
        {"hp500c", "100 odd tiff", "100 TIFF"},
        {"hp500c", "", "100 TIFF"},
        {"hpljii", "150", "150"},
        {"hpljii", "", "150"},
        {"hpdj", "300", "300"},
        {"hppj", "FNT5X9", "FNT5X9"},
        {"hppj", "FNT13X25", "FNT13X25"},
        {"hppj", "", ""},
        {"pbm", "", "small monochrome"},
        {"pbm", "medium gray", "medium gray"},
        {"pbm", "c l", "large color"},
        {"pbm", "mo me", "medium monochrome"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(use(c.row, c.words), c.text) << c.row << " " << c.words;
        EXPECT_EQ(use(c.row, c.text), c.text) << c.row << " " << c.text;
    }
}

TEST_F(RasterTest, refused_options_keep_the_settings_in_force) {
    struct {
        const char *row, *good, *bad, *text;
    } cases[] = {
        {"hp500c", "300 tiff", "compress", "300 TIFF"},
        {"hpljii", "300", "600", "300"},
        {"hpljii", "150", "1500", "150"},
    };
    for (const auto &c : cases) {
        use(c.row, c.good);
        // A copy, since a reference to the row would be compared with itself after the refused
        // command. Among the bad words "1500" begins like the valid 150 and must still be refused.
        term_entry before = cur();
        EXPECT_THROW(use(c.row, c.bad), command_abort) << c.row << " " << c.bad;
        EXPECT_EQ(term_options, c.text) << c.row;
        EXPECT_EQ(cur().xmax, before.xmax);
        EXPECT_EQ(use(c.row, c.text), c.text);
    }
}

// nec_cp6, hppj and pbm start from their first settings, so a refused word leaves those.
TEST_F(RasterTest, refused_options_fall_back_to_the_first_settings) {
    struct {
        const char *row, *good, *bad, *text;
        unsigned v_char;    // after graphics: the font of the first settings
        std::string start;  // the first bytes of a picture
    } cases[] = {
        {"nec_cp6", "color", "blue", "monochrome", 11,
         esc("P") + esc("l") + bytes({5}) + esc("J") + bytes({24, 13}) + esc("*") + bytes({39})},
        {"nec_cp6", "draft", "green", "monochrome", 11,
         esc("P") + esc("l") + bytes({5}) + esc("J") + bytes({24, 13}) + esc("*") + bytes({39})},
        {"hppj", "FNT13X25", "fnt9x17", "", 21, esc("E") + esc("*t180R")},
        {"hppj", "FNT5X9", "FNT9X17X", "", 21, esc("E") + esc("*t180R")},
        {"pbm", "large gray", "large huge", "", 11, "P4\n640 480\n"},
        {"pbm", "medium color", "huge", "", 11, "P4\n640 480\n"},
    };
    for (const auto &c : cases) {
        use(c.row, c.good);
        EXPECT_THROW(use(c.row, c.bad), command_abort) << c.row << " " << c.bad;
        EXPECT_EQ(term_options, c.text) << c.row << " " << c.bad;
        // The text alone could be right while the old settings were still in use, so a picture is
        // drawn: its font height and first bytes must be those of the first settings.
        std::string s = picture();
        EXPECT_EQ(cur().v_char, c.v_char) << c.row << " " << c.bad;
        EXPECT_EQ(s.substr(0, c.start.size()), c.start) << c.row << " " << c.bad;
    }
    // hpljii sizes its row from the factors in force even when the word is refused.
    use("hpljii", "150");
    // Changed after the good command, so the new width can come from the refused one alone.
    xsize = 0.5f;
    EXPECT_THROW(use("hpljii", "600"), command_abort);
    EXPECT_EQ(term_options, "150");
    EXPECT_EQ(cur().xmax, 480u);  // 8 x trunc(1920 x 0.5 / 2 / 8 + 0.9) = 8 x 60
    EXPECT_EQ(cur().ymax, 960u);
}

TEST_F(RasterTest, hp_resolutions_size_their_rows) {
    // These rows have 1920 dots at 300 per inch, divided by 2 for 150, by 3 for 100 and by 4 for
    // 75. The width is then cut to whole bytes, hence the steps of 8. xsize and ysize must be set
    // before use(), since the option parser works the sizes out.
    struct {
        const char *row, *words;
        float xs, ys;
        unsigned xmax, ymax, tic;
    } cases[] = {
        {"hp500c", "300", 1, 1, 1920, 1920, 15},
        {"hp500c", "150", 1, 1, 960, 960, 8},
        {"hpljii", "100", 1, 1, 640, 640, 6},
        // 1920 * 0.5 / 4 / 8 + 0.9 = 30.9: 30 bands.
        {"hpdj", "75", 0.5f, 1, 240, 480, 5},
    };
    for (const auto &c : cases) {
        xsize = c.xs;
        ysize = c.ys;
        use(c.row, c.words);
        EXPECT_EQ(cur().xmax, c.xmax) << c.row << c.words;
        EXPECT_EQ(cur().ymax, c.ymax) << c.row << c.words;
        EXPECT_EQ(cur().v_tic, c.tic);
        EXPECT_EQ(cur().h_tic, c.tic);
    }
}

TEST_F(RasterTest, lx800_sends_every_band_of_an_empty_page) {
    use("epson_lx800", "");
    std::string expected;
    // 384 rows make 48 bands of 8, and a band goes out even if it is blank. The column count is
    // sent low byte first: 0 and 2 stand for 0 + 2 x 256 = 512.
    for (int band = 0; band < 48; band++)
        expected +=
            esc("J") + bytes({24, 13}) + esc("*") + bytes({5, 0, 2}) + std::string(512, '\0');
    EXPECT_EQ(picture(), expected);
    EXPECT_TRUE(b_p.empty());
}

TEST_F(RasterTest, epson_60dpi_bands_from_the_top) {
    use("epson_60dpi", "");
    std::string s = picture([&] {
        cur().linetype(-2);
        dot(5, 359);  // top band, top pixel
        dot(7, 0);    // bottom band, bottom pixel
    });
    reader r{s};
    ASSERT_TRUE(r.take(esc("3") + bytes({24})));
    // Bands go out from the top, so 44 is first. Bit 7 is a band's top pixel: row 359 is 44 x 8 +
    // 7 and gives 0x80, row 0 gives 0x01. The 480 columns are announced as 224 and 1.
    for (int band = 44; band >= 0; band--) {
        ASSERT_TRUE(r.take(bytes({13, 10}) + esc("K") + bytes({480 % 256, 480 / 256}))) << band;
        std::string band_row = r.raw(480);
        std::string want(480, '\0');
        if (band == 44) want[5] = '\x80';
        if (band == 0) want[7] = '\x01';
        EXPECT_EQ(band_row, want) << band;
    }
    EXPECT_TRUE(r.take(esc("3") + bytes({36, 13, 10})));
    EXPECT_TRUE(r.done());
}

TEST_F(RasterTest, epson_180dpi_groups_three_bands_and_pads_the_last) {
    use("epson_180dpi", "");
    ysize = 0.5f;  // 540 rows become 544: 68 bands, 23 groups, the last with bands 1, 0
    std::string s = picture([&] {
        cur().linetype(0);
        dot(0, 0);
        dot(1, 543);
    });
    reader r{s};
    ASSERT_TRUE(r.take(esc("@") + esc("+0") + esc("l") + bytes({5})));
    const unsigned width = 1264;  // 1260 rounded up to whole bytes of columns
    for (int group = 0; group < 23; group++) {
        ASSERT_TRUE(r.take(bytes({13, 10}) + esc("*") + bytes({39, width % 256, width / 256})))
            << group;
        std::string data = r.raw(3 * width);
        // The data run column by column, three bytes from top to bottom for each. The 68 bands
        // fill 22 groups and two thirds of another, whose third byte stays zero.
        std::string want(3 * width, '\0');
        if (group == 0) want[3 * 1] = '\x80';       // band 67, column 1
        if (group == 22) want[3 * 0 + 1] = '\x01';  // band 0 is the middle of the last group
        EXPECT_EQ(data, want) << group;
    }
    EXPECT_TRUE(r.take(bytes({13, 10}) + esc("@") + bytes({13, 10})));
    EXPECT_TRUE(r.done());
}

TEST_F(RasterTest, nec_widens_each_pixel_to_three_dots_and_selects_colours) {
    use("nec_cp6", "monochrome");
    std::string s = picture([&] {
        cur().linetype(-2);
        dot(2, 319);
    });
    reader r{s};
    ASSERT_TRUE(r.take(esc("P") + esc("l") + bytes({5})));
    for (int band = 39; band >= 0; band--) {
        ASSERT_TRUE(
            r.take(esc("J") + bytes({24, 13}) + esc("*") + bytes({39, 1200 % 256, 1200 / 256})));
        // Eight rows become 24 dots and 400 columns become 1200, at three bytes a column 3600 in
        // all. Row 319 is the top bit of band 39; it widens to the top three dots, 0xe0, in three
        // columns side by side.
        std::string data = r.raw(9 * 400), want(9 * 400, '\0');
        if (band == 39)
            for (int rep = 0; rep < 3; rep++) want[9 * 2 + 3 * rep] = '\xe0';
        EXPECT_EQ(data, want) << band;
    }
    EXPECT_TRUE(r.take(bytes({13}) + esc("l") + bytes({0})));
    EXPECT_TRUE(r.done());

    // Colour: line type 0 is canvas colour 4, plane 2, printer colour 1.
    use("nec_cp6", "color");
    s = picture([&] {
        cur().linetype(0);
        dot(0, 4);  // bottom band, bit 4: widened to bits 12 to 14
    });
    reader c{s};
    ASSERT_TRUE(c.take(esc("P") + esc("l") + bytes({5})));
    static const int pcolor[4] = {0, 2, 1, 4};
    for (int band = 39; band >= 0; band--) {
        ASSERT_TRUE(c.take(esc("J") + bytes({24})));
        // The paper moves once per band; the four planes are then printed over one another, each
        // after its own colour command and a carriage return.
        for (int p = 0; p < 4; p++) {
            ASSERT_TRUE(c.take(esc("r") + bytes({pcolor[p], 13}) + esc("*") +
                               bytes({39, 1200 % 256, 1200 / 256})));
            std::string data = c.raw(9 * 400), want(9 * 400, '\0');
            // Bits 12 to 14 of the 24 lie in the middle byte as its bits 4 to 6, which is 0x70.
            if (band == 0 && p == 2)
                for (int rep = 0; rep < 3; rep++) want[3 * rep + 1] = '\x70';
            EXPECT_EQ(data, want) << band << " " << p;
        }
    }
    EXPECT_TRUE(c.take(bytes({13}) + esc("l") + bytes({0}) + esc("r") + bytes({0})));
    EXPECT_TRUE(c.done());

    use("nec_cp6", "draft");
    s = picture();
    reader d{s};
    ASSERT_TRUE(d.take(esc("P") + esc("l") + bytes({5, 13})));
    for (int band = 39; band >= 0; band--) {
        ASSERT_TRUE(
            d.take(esc("J") + bytes({24, 13}) + esc("*") + bytes({0, 400 % 256, 400 / 256})));
        d.raw(400);
    }
    EXPECT_TRUE(d.take(bytes({13}) + esc("l") + bytes({0})));
    EXPECT_TRUE(d.done());
}

TEST_F(RasterTest, star_sends_four_colour_planes_per_band) {
    use("starc", "");
    std::string s = picture([&] {
        cur().linetype(-1);  // colour 8: plane 3, printer colour 4
        dot(9, 383);
    });
    reader r{s};
    static const int pcolor[4] = {0, 2, 1, 4};
    for (int band = 47; band >= 0; band--) {
        ASSERT_TRUE(r.take(esc("J") + bytes({24})));
        for (int p = 0; p < 4; p++) {
            ASSERT_TRUE(r.take(esc("r") + bytes({pcolor[p], 13}) + esc("*") + bytes({5, 0, 2})));
            std::string data = r.raw(512), want(512, '\0');
            // Row 383 is 47 x 8 + 7, the top bit of the first band sent.
            if (band == 47 && p == 3) want[9] = '\x80';
            EXPECT_EQ(data, want);
        }
    }
    EXPECT_TRUE(r.take(esc("r") + bytes({0})));
    EXPECT_TRUE(r.done());
}

// PackBits, decoded the way a printer does.
std::string unpack_bits(const std::string &in) {
    std::string out;
    for (size_t i = 0; i < in.size();) {
        // Read through unsigned char, as a plain char may be signed and would make counts from 128
        // up negative.
        int n = static_cast<unsigned char>(in[i++]);
        // Below 128 comes a literal run of n + 1 bytes, above it one byte repeated 257 - n times:
        // 127 starts 128 literals, 185 gives 72 copies. 128 itself stands for nothing and is
        // passed over.
        if (n < 128) {
            out += in.substr(i, size_t(n) + 1);
            i += size_t(n) + 1;
        } else if (n > 128) {
            out += std::string(size_t(257 - n), in[i++]);
        }
    }
    return out;
}

TEST_F(RasterTest, deskjet_500c_packs_lines_and_sends_three_planes) {
    // 1920 x 0.8333334 / 1 / 8 + 0.9 = 200.9: raster lines of 200 bytes, 1600 lines.
    xsize = ysize = 0.8333334f;
    use("hp500c", "300 tiff");
    std::string pattern(200, '\0');
    for (int j = 0; j < 200; j++)
        pattern[size_t(j)] = static_cast<char>(j % 2 ? 0x55 : 0xa0 + j % 7);
    std::string s = picture([&] {
        // The first line sent is the top row of the page: canvas column b_xsize - 1.
        for (unsigned j = 0; j < b_psize; j++)
            b_p[b_psize - 1 - j][b_xsize - 1] = static_cast<unsigned char>(pattern[j]);
    });
    reader r{s};
    ASSERT_TRUE(r.take(esc("*t300R") + esc("*r0A") + esc("*b2M") + esc("*r1600S") + esc("*r-3U")));
    // No three equal bytes in a row: two literal runs of 128 and 72.
    ASSERT_TRUE(r.take(esc("*b202V")));
    // 202 bytes are the 200 of the line plus a count byte for each of the two runs; the second
    // count stands at 1 + 128 = 129.
    std::string packed = r.raw(202);
    EXPECT_EQ(packed[0], 127);
    EXPECT_EQ(packed[129], 71);
    EXPECT_EQ(unpack_bits(packed), pattern);
    // Blank lines: a repeat of 128 and one of 72 zero bytes.
    const std::string blank = bytes({129, 0, 185, 0});
    // V sends one colour plane and stays on the line, W sends the last plane and goes on to the
    // next line, so a line is V, V, W.
    EXPECT_TRUE(r.take(esc("*b4V") + blank + esc("*b4W") + blank));
    for (int line = 1; line < 1600; line++)
        ASSERT_TRUE(r.take(esc("*b4V") + blank + esc("*b4V") + blank + esc("*b4W") + blank))
            << line;
    EXPECT_TRUE(r.take(esc("*rbC") + "\f"));
    EXPECT_TRUE(r.done());

    // Run-length: pairs of (count - 1, byte), at most 255 to a pair.
    xsize = ysize = 1;
    use("hp500c", "300 rle");
    s = picture([&] {
        cur().linetype(2);
        dot(0, 1919);
    });  // colour 3: planes 0 and 1
    reader l{s};
    ASSERT_TRUE(l.take(esc("*t300R") + esc("*r0A") + esc("*b1M") + esc("*r1920S") + esc("*r-3U")));
    // A line has 240 bytes. With a dot at its start it is 0x80 once, (0, 0x80), and 239 zeros,
    // (238, 0); the blank third plane is the single pair (239, 0).
    const std::string top = bytes({0, 0x80, 238, 0});
    EXPECT_TRUE(l.take(esc("*b4V") + top + esc("*b4V") + top + esc("*b2W") + bytes({239, 0})));
}

TEST_F(RasterTest, laserjet_places_printer_texts_and_sends_raster_lines) {
    use("hpljii", "75");
    std::string s = picture([&] {
        EXPECT_EQ(cur().v_char, 12u);
        EXPECT_EQ(cur().h_char, 7u);
        cur().text_angle(0);
        // Labels are printed in the printer's own font, so they go out as text with a position,
        // ahead of the raster data. Positions count 300 to the inch, with y from the top: x is 100
        // x 4 = 400.
        cur().put_text(100, 200, "A\033E");  // an escape in a label must not reach the printer
        cur().text_angle(1);
        // In a turned label the letters go out one by one, each with its own position, v_char = 12
        // rows below the one before.
        cur().put_text(50, 200, "ab");
        // UTF-8 labels reach the printer in its Latin-1 symbol set (0N), one byte per
        // character, and are measured in characters when turned.
        cur().text_angle(0);
        cur().put_text(100, 300, "\xc3\xa9\xe2\x82\xac");
        cur().text_angle(1);
        cur().put_text(50, 300,
                       "\xc3\xa4"
                       "b");
        cur().text_angle(0);
        cur().linetype(-2);
        dot(0, 479);
    });
    reader r{s};
    // "&f0S" saves the cursor and "&f1S" takes it back. A label restores the saved place and saves
    // it again before it moves, so the raster data can start from the original position.
    ASSERT_TRUE(r.take(esc("(0N") + esc("(s0p10.0h12.0v0s0b3T") + esc("&l6D") + esc("&f0S")));
    // y 200 - 12/5 = 198: (480 - 198 - 1) x 4 = 1124 dots down.
    ASSERT_TRUE(r.take(esc("&f1S") + esc("&f0S") + esc("*p+400x+1124Y") + "A E"));
    // Turned: 200 + (7 - 24)/2 + (19 x 2)/2 = 211, then 12 lower.
    ASSERT_TRUE(r.take(esc("&f1S") + esc("&f0S") + esc("*p+200x+1072Y") + "a"));
    ASSERT_TRUE(r.take(esc("&f1S") + esc("&f0S") + esc("*p+200x+1120Y") + "b"));
    // y 300 - 2 = 298: 181 x 4 = 724; turned: 300 - 8 + 19 = 311, then 299.
    ASSERT_TRUE(r.take(esc("&f1S") + esc("&f0S") + esc("*p+400x+724Y") + "\xe9?"));
    ASSERT_TRUE(r.take(esc("&f1S") + esc("&f0S") + esc("*p+200x+672Y") + "\xe4"));
    ASSERT_TRUE(r.take(esc("&f1S") + esc("&f0S") + esc("*p+200x+720Y") + "b"));
    ASSERT_TRUE(r.take(esc("*t75R") + esc("&f1S") + esc("*r1A")));
    for (int line = 0; line < 480; line++) {
        ASSERT_TRUE(r.take(esc("*b0m60W"))) << line;
        std::string data = r.raw(60), want(60, '\0');
        if (line == 0) want[0] = '\x80';
        EXPECT_EQ(data, want) << line;
    }
    EXPECT_TRUE(r.take(esc("*rB") + "\f"));
    EXPECT_TRUE(r.done());

    use("hpdj", "150");
    s = picture();
    EXPECT_EQ(cur().v_char, 31u);
    reader d{s};
    ASSERT_TRUE(d.take(esc("*b0M") + esc("*t150R") + esc("*r0A")));
    for (int line = 0; line < 960; line++)
        ASSERT_TRUE(d.take(esc("*b120W") + std::string(120, '\0')));
    EXPECT_TRUE(d.take(esc("*rbC") + "\f"));
    EXPECT_TRUE(d.done());
}

TEST_F(RasterTest, paintjet_turns_the_page_and_codes_runs) {
    use("hppj", "FNT5X9");
    std::string s = picture([&] {
        EXPECT_EQ(cur().v_char, 11u);
        EXPECT_EQ(cur().h_tic, 3u);
        cur().linetype(0);  // colour 1: plane 0
        dot(0, 0);
    });
    reader r{s};
    std::string head =
        esc("E") + esc("*t180R") + esc("*r1440S") + esc("*b0X") + esc("*b0Y") + esc("*r3U");
    static const int pal[8][3] = {{90, 88, 85}, {53, 8, 14}, {3, 26, 22},  {4, 4, 29},
                                  {53, 5, 25},  {2, 22, 64}, {89, 83, 13}, {4, 4, 6}};
    for (int i = 0; i < 8; i++)
        head += esc("*v" + std::to_string(pal[i][0]) + "A") +
                esc("*v" + std::to_string(pal[i][1]) + "B") +
                esc("*v" + std::to_string(pal[i][2]) + "C") + esc("*v" + std::to_string(i) + "I");
    ASSERT_TRUE(r.take(head + esc("*b1M") + esc("*r0A")));
    // The page is turned: a raster line is one canvas column, 1440 dots or 180 bytes long, and the
    // rightmost column goes first. The dot at 0,0 thus comes in the last line, as the last byte of
    // its plane. A blank plane is one pair, (179, 0).
    for (int x = 1711; x >= 0; x--) {
        for (int p = 0; p < 3; p++) {
            if (x == 0 && p == 0) {
                // 179 blank bands above the bottom one: (178, 0), then (0, 1).
                ASSERT_TRUE(r.take(esc("*b4V") + bytes({178, 0, 0, 1})));
                continue;
            }
            ASSERT_TRUE(r.take(esc(p < 2 ? "*b2V" : "*b2W") + bytes({179, 0}))) << x << " " << p;
        }
    }
    EXPECT_TRUE(r.take(esc("*r1B") + esc("E")));
    EXPECT_TRUE(r.done());
}

TEST_F(RasterTest, pbm_colours_and_greys_by_line_type) {
    use("pbm", "small color");
    // Line types -2 to 8 as dots along the bottom row of the picture.
    std::string s = picture([&] {
        // The column is the type plus 2, so -2 stands at 0 and 8 at 10. Column 11 stays empty and
        // must come out white, 3 of 3.
        for (int t = -2; t <= 8; t++) {
            cur().linetype(t);
            dot(unsigned(t + 2), 0);
        }
        cur().linetype(0);
        dot(639, 479);
    });
    std::string head = "P6\n640 480\n3\n";
    ASSERT_EQ(s.substr(0, head.size()), head);
    ASSERT_EQ(s.size(), head.size() + 640u * 480u * 3u);
    auto rgb = [&](unsigned col, unsigned line) {
        size_t at = head.size() + (size_t(line) * 640 + col) * 3;
        return std::vector<int>{s[at], s[at + 1], s[at + 2]};
    };
    const std::vector<std::vector<int>> expected = {{0, 0, 0}, {2, 2, 2}, {3, 1, 1}, {1, 3, 1},
                                                    {1, 1, 3}, {1, 3, 3}, {3, 1, 3}, {3, 3, 1},
                                                    {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    for (unsigned i = 0; i < expected.size(); i++) EXPECT_EQ(rgb(i, 479), expected[i]) << i;
    EXPECT_EQ(rgb(11, 479), (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(rgb(639, 0), (std::vector<int>{3, 1, 1}));  // top right corner

    use("pbm", "gray");
    s = picture([&] {
        for (int t = -2; t <= 7; t++) {
            cur().linetype(t);
            dot(unsigned(t + 2), 479);
        }
    });
    head = "P5\n640 480\n7\n";
    ASSERT_EQ(s.substr(0, head.size()), head);
    ASSERT_EQ(s.size(), head.size() + 640u * 480u);
    const int grey[10] = {0, 6, 1, 2, 3, 4, 5, 6, 0, 1};  // 7 - pgm_gray, type 7 wraps to 0
    // y 479 is the file's first line, so the greys follow the header directly. White is 7, as the
    // untouched column 10 shows.
    for (int i = 0; i < 10; i++) EXPECT_EQ(s[head.size() + size_t(i)], grey[i]) << i;
    EXPECT_EQ(s[head.size() + 10], 7);

    use("pbm", "monochrome");
    xsize = 0.5f;
    s = picture([&] {
        cur().linetype(-2);
        dot(9, 0);
    });
    head = "P4\n320 480\n";
    ASSERT_EQ(s.substr(0, head.size()), head);
    ASSERT_EQ(s.size(), head.size() + 40u * 480u);
    // Bottom row, column 9: second byte, second bit from the left.
    std::string last = s.substr(s.size() - 40);
    std::string want(40, '\0');
    want[1] = '\x40';
    EXPECT_EQ(last, want);
}

TEST_F(RasterTest, oversized_dot_matrix_pictures_are_refused) {
    use("epson_lx800", "");
    xsize = 200;  // 102400 columns do not fit the 16-bit count
    // The refusal leaves no canvas behind, so the text call that still follows has nothing to send
    // and must cope with that.
    EXPECT_THROW(cur().graphics(), command_abort);
    EXPECT_TRUE(b_p.empty());
    cur().text();  // an interrupted picture: nothing to send
    EXPECT_EQ(output(), "");
}

}  // namespace

// Point symbols are drawn solid, in the colour of the curve they mark, and the curve's dash
// and colour go on after them (error bars and key samples follow the symbol).
TEST_F(RasterTest, symbols_are_solid_in_their_curves_colour) {
    struct Case {
        const char *row, *options;
        int linetype;
    } cases[] = {
        {"epson_180dpi", "", 1}, {"epson_60dpi", "", 3},       {"starc", "", 2},
        {"nec_cp6", "color", 4}, {"nec_cp6", "monochrome", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.options);
        use(c.row, c.options);
        picture([&] {
            cur().linetype(c.linetype);
            // The checks run inside the drawing function, while the canvas still exists. Colour
            // and dash are noted before the symbol is drawn and compared after it.
            const unsigned value = b_value, mask = b_linemask;
            const unsigned x = 40, y = 40, h = cur().h_tic / 2, v = cur().v_tic / 2;
            cur().point(x, y, 1);  // plus: both bars whole
            // A colour is spread over the planes, plane p holding bit p of the value, so a solid
            // bar needs that same pattern at each pixel, also where the curve's dash would leave a
            // gap.
            for (unsigned i = x - h; i <= x + h; i++)
                for (unsigned p = 0; p < b_planes; p++)
                    EXPECT_EQ(b_getpixel(p, i, y), ((value >> p) & 1u) != 0) << i << " plane " << p;
            for (unsigned j = y - v; j <= y + v; j++)
                EXPECT_TRUE(b_getpixel(0, x, j) || b_planes > 1) << j;
            EXPECT_EQ(b_value, value);
            EXPECT_EQ(b_linemask, mask);
        });
    }
}
