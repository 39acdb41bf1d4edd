// The Metafont driver, called directly on a temporary output file. Dash boundaries are
// worked out by hand from the dash rule; text widths are cmr10's at 600 dpi as Metafont
// measures them (W 82 pixels, a byte without a picture 59 like A).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/util.h"
#include "driver_fixture.h"
#include "term/metafont.h"
#include "term/term.h"

namespace {

constexpr int MF_ROW = 17;

class MetafontTest : public DriverTest {
protected:
    MetafontTest() : DriverTest({{MF_ROW, "mf"}}) {}
    void prepare() override {
        MF_scale(1.0, 1.0);
        MF_text_angle(0);
        MF_justify_text(0);
        MF_init();
        MF_graphics();
        output();
    }
    void finish() override { MF_scale(1.0, 1.0); }  // the driver's own size state
};

TEST_F(MetafontTest, dashes_run_on_across_vectors_and_restart_on_move) {
    MF_linetype(-1);  // 5, 6, 5, 6
    output();
    MF_move(0, 0);
    MF_vector(22, 0);
    EXPECT_EQ(output(), "draw (0a,0b)--(5a,0b);\ndraw (11a,0b)--(16a,0b);\n");
    // Left in the last gap with nothing to go: the next vector starts with a dash.
    MF_vector(30, 0);
    EXPECT_EQ(output(), "draw (22a,0b)--(27a,0b);\n");
    MF_move(0, 10);
    MF_vector(3, 10);
    EXPECT_EQ(output(), "draw (0a,10b)--(3a,10b);\n");
}

TEST_F(MetafontTest, dash_boundaries_are_rounded_only_where_written) {
    MF_linetype(-1);
    MF_move(0, 0);
    output();
    // Direction (0.28, 0.96): exact boundaries (1.4,4.8), (3.08,10.56), (4.48,15.36),
    // (6.16,21.12); from the rounded (3,11) the third would have become (4,16).
    MF_vector(7, 24);
    EXPECT_EQ(output(),
              "draw (0a,0b)--(1a,5b);\ndraw (3a,11b)--(4a,15b);\ndraw (6a,21b)--(7a,24b);\n");
    MF_move(0, 0);
    MF_vector(10, 3);  // boundary (4.79, 1.44)
    EXPECT_EQ(output(), "draw (0a,0b)--(5a,1b);\n");
}

TEST_F(MetafontTest, zero_length_vectors_draw_dots_only_in_drawn_parts) {
    MF_linetype(0);
    MF_move(4, 4);
    output();
    MF_vector(4, 4);
    MF_vector(9, 4);
    EXPECT_EQ(output(), "drawdot (4a,4b);\ndraw (4a,4b)--(9a,4b);\n");
    MF_linetype(-1);
    MF_move(0, 0);
    MF_vector(0, 0);
    EXPECT_EQ(output(), "pickup pencircle scaled 1th;\ndrawdot (0a,0b);\n");
    MF_vector(8, 0);  // ends in the gap
    output();
    MF_vector(8, 0);
    EXPECT_EQ(output(), "");
}

TEST_F(MetafontTest, pen_is_picked_up_first_in_each_character_and_on_thickness_changes) {
    MF_linetype(0);
    MF_linetype(1);
    MF_linetype(-1);
    MF_linetype(9);  // 9 mod 8 = 1
    MF_linetype(-2);
    EXPECT_EQ(output(), "pickup pencircle scaled 1.5th;\npickup pencircle scaled 1th;\n"
                        "pickup pencircle scaled 1.5th;\n");
    MF_text();
    MF_graphics();
    output();
    MF_linetype(-2);
    EXPECT_EQ(output(), "pickup pencircle scaled 1.5th;\n");
}

TEST_F(MetafontTest, characters_are_numbered_and_sized_from_the_factors) {
    MF_text();
    EXPECT_EQ(output(), "endchar;\n");
    MF_graphics();
    EXPECT_EQ(output(), "\n\nbeginchar(1,5in#,3in#,0);\na:=w/1500;b:=h/900;\n");
    EXPECT_EQ(MF_scale(0.5, 2.0), 1);
    EXPECT_EQ(term_tbl[MF_ROW].xmax, 750u);
    EXPECT_EQ(term_tbl[MF_ROW].ymax, 1800u);
    MF_graphics();
    EXPECT_EQ(output(), "\n\nbeginchar(2,2.5in#,6in#,0);\na:=w/750;b:=h/1800;\n");
    // Larger factors stop at a character of 6 inches, which Metafont can still hold at 600 dpi.
    MF_scale(100.0, 1e30);
    EXPECT_EQ(term_tbl[MF_ROW].xmax, 1800u);
    EXPECT_EQ(term_tbl[MF_ROW].ymax, 1800u);
    MF_graphics();
    EXPECT_EQ(output(), "\n\nbeginchar(3,6in#,6in#,0);\na:=w/1800;b:=h/1800;\n");
    MF_scale(std::nan(""), 0.0);
    EXPECT_EQ(term_tbl[MF_ROW].xmax, 0u);
    // A picture begun anyway (clear) never divides by zero.
    MF_graphics();
    EXPECT_EQ(output(), "\n\nbeginchar(4,0in#,0in#,0);\na:=w/1;b:=h/1;\n");
    MF_reset();
    EXPECT_EQ(output(), "end.\n");
    // A new output is a new program, numbered from 0.
    MF_scale(1.0, 1.0);
    MF_init();
    std::string pre = output();
    EXPECT_EQ(pre.substr(0, 38), "if unknown cmbase: input cmbase fi\n\ntr");
    EXPECT_NE(pre.find("\n  draw z1--z2;\t % bar\n"), std::string::npos);
    EXPECT_NE(pre.find("fi\\ dot_size#;\n"), std::string::npos);
    EXPECT_EQ(pre.substr(pre.size() - 46), "  (-7pt,2pt)--(0pt,0pt)--(-7pt,-2pt) & cycle;\n");
    MF_graphics();
    EXPECT_EQ(output().substr(0, 15), "\n\nbeginchar(0,5");
}

TEST_F(MetafontTest, texts_become_metafont_strings) {
    struct {
        const char *text;
        int angle, justify;
        const char *expected;
    } cases[] = {
        {"say \"hi\"", 0, 0, "put_text(\"say 'hi'\",10a,20b,0,1);\n"},
        {"two\nlines\r", 1, 1, "put_text(\"two lines \",10a,20b,90,2);\n"},
        {"100% \\ \x01\xc3\xa9", 0, 2, "put_text(\"100% \\ \x01\xc3\xa9\",10a,20b,0,3);\n"},
        {"", 0, 0, "put_text(\"\",10a,20b,0,1);\n"},
    };
    for (const auto &c : cases) {
        std::string caller = c.text;
        MF_text_angle(c.angle);
        MF_justify_text(c.justify);
        MF_put_text(10, 20, caller.c_str());
        EXPECT_EQ(output(), c.expected) << c.text;
        EXPECT_EQ(caller, c.text);
    }
}

TEST_F(MetafontTest, texts_too_wide_for_metafont_lose_their_end) {
    const std::string wide(100, 'W');
    struct {
        unsigned x, y;
        int angle, justify;
        size_t kept;
    } cases[] = {
        {0, 0, 0, 0, 47},     // 3900 / 82
        {750, 0, 0, 1, 47},   // centred at 1500 px: whole width still below 3900
        {1000, 0, 0, 0, 23},  // from 2000 px: 1900 / 82
        {1499, 0, 0, 2, 47}, {0, 450, 1, 0, 36},  // upwards from 900 px: 3000 / 82
        {0, 5000, 1, 0, 25},  // off the picture: from its top at 1800 px, 2100 / 82
    };
    for (const auto &c : cases) {
        MF_text_angle(c.angle);
        MF_justify_text(c.justify);
        MF_put_text(c.x, c.y, wide.c_str());
        std::string got = output();
        size_t open = got.find('"'), close = got.rfind('"');
        EXPECT_EQ(close - open - 1, c.kept) << c.x << "," << c.y;
    }
    MF_text_angle(0);
    MF_justify_text(0);
    // Bytes without a picture count as an A: 3900 / 59 = 66.
    MF_put_text(0, 0, std::string(80, '\xe9').c_str());
    std::string got = output();
    EXPECT_EQ(got.rfind('"') - got.find('"') - 1, 66u);
}

TEST_F(MetafontTest, arrows_and_far_points_stay_on_the_picture) {
    MF_linetype(0);
    output();
    MF_arrow(10, 10, 40, 50, 1);
    EXPECT_EQ(output(), "draw (10a,10b)--(40a,50b);\n"
                        "fill arrowhead rotated angle(30,40) shifted (40a,50b);\n");
    MF_arrow(10, 10, 40, 50, 0);
    EXPECT_EQ(output(), "draw (10a,10b)--(40a,50b);\n");
    // angle(0,0) is an error in Metafont; a zero-length arrow points down.
    MF_arrow(7, 7, 7, 7, 1);
    EXPECT_EQ(output(), "drawdot (7a,7b);\nfill arrowhead rotated angle(0,-1) shifted (7a,7b);\n");
    MF_arrow(0, 0, 4000000000u, 70000, 1);
    EXPECT_EQ(output(), "draw (0a,0b)--(1500a,900b);\n"
                        "fill arrowhead rotated angle(1500,900) shifted (1500a,900b);\n");
    MF_put_text(5000, 5000, "x");
    EXPECT_EQ(output(), "put_text(\"x\",1500a,900b,0,1);\n");
}

}  // namespace
