// The Illustrator driver, called directly on a temporary output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/settings.h"
#include "core/util.h"
#include "driver_fixture.h"
#include "term/aifm.h"
#include "term/term.h"

namespace {

constexpr int AI_ROW = 3;

class AifmTest : public DriverTest {
protected:
    AifmTest() : DriverTest({{AI_ROW, "aifm"}}) {}
    void prepare() override {
        options("default");
        AI_text_angle(0);
        AI_justify_text(0);
        AI_init();
        output();  // discard the header
    }
    void parse_options() override { AI_options(); }
};

TEST_F(AifmTest, OptionTextsAreCanonicalAndAcceptedAgain) {
    struct Case {
        const char *input, *options;
        unsigned v_char, h_char;
        int stop;  // token the parsing stopped at
    } cases[] = {
        {"", "monochrome \"Times-Roman\" 14", 140, 84, 0},
        {"c", "color \"Times-Roman\" 14", 140, 84, 1},
        {"color 'Helvetica' 10", "color \"Helvetica\" 10", 100, 60, 3},
        {"m \"Courier\" 9.9", "monochrome \"Courier\" 9", 90, 54, 3},
        {"default color", "color \"Times-Roman\" 14", 140, 84, 2},
        {"2*6", "monochrome \"Times-Roman\" 12", 120, 72, 3},
        // Sizes below one point are ignored.
        {"-3", "monochrome \"Times-Roman\" 14", 140, 84, 2},
        {"0.5", "monochrome \"Times-Roman\" 14", 140, 84, 1},
        // The next command on the line is left alone.
        {"12 ; foo", "monochrome \"Times-Roman\" 12", 120, 72, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        options("default");
        EXPECT_EQ(options(c.input), c.options);
        EXPECT_EQ(c_token, c.stop);
        EXPECT_EQ(term_tbl[AI_ROW].v_char, c.v_char);
        EXPECT_EQ(term_tbl[AI_ROW].h_char, c.h_char);
        std::string saved = term_options;
        options("default");
        EXPECT_EQ(options(saved), saved);
        EXPECT_EQ(term_tbl[AI_ROW].v_char, c.v_char);
        EXPECT_EQ(term_tbl[AI_ROW].h_char, c.h_char);
    }
}

// The size 14 that "default" sets must come with its character sizes, or the saved
// options would give another layout than the session had.
TEST_F(AifmTest, DefaultRestoresTheCharacterSizesOfItsFontSize) {
    options("color 'Courier' 25");
    EXPECT_EQ(term_tbl[AI_ROW].v_char, 250u);
    EXPECT_EQ(options("default"), "monochrome \"Times-Roman\" 14");
    EXPECT_EQ(term_tbl[AI_ROW].v_char, 140u);
    EXPECT_EQ(term_tbl[AI_ROW].h_char, 84u);
}

TEST_F(AifmTest, RefusedOptionsChangeNothing) {
    for (const char *bad : {"'Times Roman'", "c '/x'", "color \"\"", "2000", "color 12 13",
                            "portrait", "m 'Courier' 10 x"}) {
        SCOPED_TRACE(bad);
        options("'Helvetica' 20");
        scan(bad);
        EXPECT_THROW(AI_options(), command_abort);
        EXPECT_EQ(term_options, "monochrome \"Helvetica\" 20");
        EXPECT_EQ(term_tbl[AI_ROW].v_char, 200u);
        AI_graphics();
        output();
        AI_put_text(0, 0, "x");
        EXPECT_NE(output().find("/_Helvetica 20 0 0 0 z\n"), std::string::npos);
        AI_text();
    }
}

TEST_F(AifmTest, HeaderPictureGroupAndTrailer) {
    AI_init();
    // The 500 x 350 point picture from the origin, and 4 points more on each side: a quarter
    // of the 14-point font for the x label's descenders and half the border's width.
    EXPECT_EQ(output(), "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: -4 -4 504 354\n%%Template:\n"
                        "%%EndComments\n%%EndProlog\n");
    AI_graphics();
    EXPECT_EQ(output(), "0 G\n1 j\n1 J\nu\n");
    AI_move(15, 27);
    AI_vector(4999, 3499);
    AI_text();
    EXPECT_EQ(output(), "1.50 2.70 m\n499.90 349.90 l\nS\nU\n");
    // A second end of picture would close a group that is not open.
    AI_text();
    EXPECT_EQ(output(), "");
    AI_reset();
    EXPECT_EQ(output(), "%%Trailer\n");
}

TEST_F(AifmTest, LineTypesInColourAndDashes) {
    struct Case {
        int lt;
        const char *width, *colour, *dash;
    } cases[] = {
        {-2, "1.00 w", "0 0 0 1 K", "[] 0 d"},
        {-1, "0.25 w", "0 0 0 1 K", "[1 2] 0 d"},
        {0, "0.50 w", "1 0 1 0 K", "[] 0 d"},
        {1, "0.50 w", "1 1 0 0 K", "[4 2] 0 d"},
        {2, "0.50 w", "0 1 1 0 K", "[2 3] 0 d"},
        {3, "0.50 w", "0 1 0 0 K", "[1 1.5] 0 d"},
        {4, "0.500000 w", "1 0 0 0 K", "[5 2 1 2] 0 d"},
        {5, "0.50 w", "0 0 1 0 K", "[4 3 1 3] 0 d"},
        {6, "0.50 w", "0 0 0 1 K", "[2 2 2 4] 0 d"},
        {7, "0.50 w", "0 0.7 1 0 K", "[2 2 2 2 2 4] 0 d"},
        {8, "0.50 w", "0.5 0.5 0.5 0 K", "[2 2 2 2 2 2 2 4] 0 d"},
    };
    AI_graphics();
    for (bool colour : {false, true}) {
        options(colour ? "color" : "monochrome");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.lt);
            output();
            AI_move(10, 10);  // an open path is stroked first
            output();
            AI_linetype(c.lt);
            EXPECT_EQ(output(),
                      std::string("S\n") + c.width + "\n" + (colour ? c.colour : c.dash) + "\n");
        }
    }
    for (int other : {-3, 9, 1000}) {
        AI_linetype(other);
        EXPECT_EQ(output(), "");
    }
}

TEST_F(AifmTest, BoundingBoxFollowsSizeAndFont) {
    options("monochrome \"Helvetica\" 20");
    xsize = 0.5f;
    ysize = 0.5f;
    AI_init();
    // 250 x 175 points; 20 / 4 + 0.5 rounds up to 6.
    xsize = ysize = 1.0f;
    EXPECT_NE(output().find("%%BoundingBox: -6 -6 256 181\n"), std::string::npos);
}

// A symbol on a dashed curve is drawn solid, and the curve's dash comes back after it; in
// colour no dash is ever written.
TEST_F(AifmTest, PointSymbolsAreSolid) {
    options("monochrome");
    AI_graphics();
    AI_linetype(1);
    AI_move(100, 100);
    AI_vector(200, 200);
    output();
    AI_point(500, 500, 1);  // plus, half-widths 21
    EXPECT_EQ(output(), "S\n[] 0 d\n"
                        "47.90 50.00 m\n47.90 50.00 l\n52.10 50.00 l\n"
                        "S\n50.00 47.90 m\n50.00 47.90 l\n50.00 52.10 l\n"
                        "S\n[4 2] 0 d\n");
    AI_linetype(0);  // solid already
    output();
    AI_point(500, 500, -1);
    EXPECT_EQ(output(), "50.00 50.00 m\n50.00 50.00 l\n");
    options("color");
    AI_linetype(1);
    output();
    AI_point(500, 500, -1);
    EXPECT_EQ(output(), "50.00 50.00 m\n50.00 50.00 l\n");
    AI_text();
}

// Move and vectors count the points of a path; the path is stroked and restarted at the
// point where the count reaches 400, and from there every 400 vectors.
TEST_F(AifmTest, LongPathsAreStrokedAndContinued) {
    AI_graphics();
    output();
    AI_move(0, 0);
    for (unsigned i = 1; i <= 799; ++i) AI_vector(i, 0);
    std::string s = output();
    EXPECT_EQ(s.find("S\n"), s.find("39.90 0.00 l\n") + 13);
    EXPECT_NE(s.find("39.90 0.00 l\nS\n39.90 0.00 m\n40.00 0.00 l\n"), std::string::npos);
    EXPECT_NE(s.find("79.90 0.00 l\nS\n79.90 0.00 m\n"), std::string::npos);
    size_t strokes = 0;
    for (size_t at = s.find("S\n"); at != std::string::npos; at = s.find("S\n", at + 1)) strokes++;
    EXPECT_EQ(strokes, 2u);
}

// A line piece needs a current point: after a stroke (line type, text) it starts again
// where the pen was.
TEST_F(AifmTest, VectorAfterAStrokeStartsFromThePen) {
    AI_graphics();
    AI_move(100, 200);
    AI_vector(300, 400);
    AI_linetype(0);
    output();
    AI_vector(500, 600);
    EXPECT_EQ(output(), "30.00 40.00 m\n50.00 60.00 l\n");
}

TEST_F(AifmTest, TextsAreValidStringsWithFontJustificationAndAngle) {
    AI_graphics();
    AI_move(1, 1);
    output();
    AI_put_text(1000, 500, "a(b)");
    EXPECT_EQ(output(),
              "S\n/_Times-Roman 14 0 0 0 z\n[ 1 0 0 1 100.00 45.33] e\n(a\\(b\\)) t\nT\n");
    struct Case {
        const char *text, *written;
    } texts[] = {
        {"back\\slash)", "(back\\\\slash\\)) t\n"},
        {"tab\there", "(tab\\011here) t\n"},
        {"\xc3\xa9\x7f", "(\\303\\251\\177) t\n"},
        {"", "() t\n"},
    };
    for (const Case &c : texts) {
        SCOPED_TRACE(c.text);
        AI_put_text(0, 0, c.text);
        std::string s = output();
        EXPECT_NE(s.find(c.written), std::string::npos) << s;
    }
    options("'Courier' 30");
    AI_text_angle(1);
    for (int mode : {0, 1, 2, 7}) {
        AI_justify_text(mode);
        AI_put_text(1000, 500, "x");
        EXPECT_EQ(output(),
                  strprintf("/_Courier 30 0 0 %d z\n[ 0 1 -1 0 90.00 50.00] e\n(x) t\nT\n",
                            mode == 7 ? 2 : mode));
    }
}

}  // namespace
