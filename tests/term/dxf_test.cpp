// The DXF driver, called directly on a temporary output file. Expected bytes are written
// out from the file layout the driver must produce, not captured from it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "core/settings.h"
#include "core/util.h"
#include "driver_fixture.h"
#include "term/dxf.h"
#include "term/term.h"

namespace {

constexpr int DXF_ROW = 4;

class DxfTest : public DriverTest {
protected:
    DxfTest() : DriverTest({{DXF_ROW, "dxf"}}) {}
    void prepare() override {
        DXF_init();
        DXF_justify_text(0);
        DXF_text_angle(0);
    }
    // Leave no picture open for the next test.
    void finish() override { DXF_text(); }
    // Starts a picture and drops its head.
    void begin() {
        DXF_graphics();
        output();
    }
};

// Group code and value pairs, as they appear in the file.
std::string first_vertex(const char *layer, const char *lines, const char *x, const char *y) {
    return std::string("  0\nVERTEX\n  8\n") + layer + "\n  6\n" + lines + "\n 10\n" + x +
           "\n 20\n" + y + "\n 30\n0.000\n";
}
std::string vertex(const char *layer, const char *lines, const char *x, const char *y) {
    return std::string("  0\nVERTEX\n  8\n") + layer + "\n  6\n" + lines + "\n  10\n" + x +
           "\n  20\n" + y + "\n  30\n0.000\n";
}
// Curve 0 is solid red.
std::string polyline(const char *layer, const char *lines, int colour = 1) {
    return std::string("  0\nPOLYLINE\n  8\n") + layer + "\n 66\n   1\n  6\n" + lines + "\n 62\n" +
           std::to_string(colour) + "\n";
}
const std::string seqend = "  0\nSEQEND\n";

TEST_F(DxfTest, the_row_uses_the_driver_and_the_shared_point_and_arrow) {
    const term_entry &t = term_tbl[DXF_ROW];
    EXPECT_EQ(t.init, &DXF_init);
    EXPECT_EQ(t.graphics, &DXF_graphics);
    EXPECT_EQ(t.text_angle, &DXF_text_angle);
    EXPECT_EQ(t.justify_text, &DXF_justify_text);
    EXPECT_EQ(t.put_text, &DXF_put_text);
    EXPECT_EQ(t.options, &options_null);
    EXPECT_EQ(t.scale, &null_scale);
    EXPECT_EQ(t.point, &do_point);
    EXPECT_EQ(t.arrow, &do_arrow);
}

TEST_F(DxfTest, graphics_writes_the_whole_file_head_and_text_ends_the_file) {
    DXF_graphics();
    // Header, then the line-type table, the layer table, empty blocks, the entities opening.
    std::string head =
        "999\n% TRELVIX: dxf file for AutoCad\n  0\nSECTION\n  2\nHEADER\n"
        "  9\n$EXTMIN\n 10\n0.000\n 20\n0.000\n"
        "  9\n$EXTMAX\n 10\n120.000\n 20\n80.000\n"
        "  9\n$LIMMIN\n 10\n0.000\n 20\n0.000\n"
        "  9\n$LIMMAX\n 10\n120.000\n 20\n80.000\n"
        "  9\n$TEXTSTYLE\n  7\nSTANDARD\n"
        "  9\n$TEXTSIZE\n 40\n1.456 \n"
        "  9\n$PLINEWID\n 40\n0.0351\n"
        "  9\n$LTSCALE\n  40\n1.000 \n"
        "  9\n$COORDS\n 70\n  1\n"
        "  9\n$CELTYPE\n 6\nBYLAYER\n"
        "  9\n$CLAYER\n  8\n0\n"
        "  9\n$CECOLOR\n 62\n   7\n"
        "  9\n$MENU\n  1\nacad\n"
        "  0\nENDSEC\n  0\nSECTION\n  2\nTABLES\n"
        "0\nTABLE\n  2\nLTYPE\n 70\n    7\n"
        "0\nLTYPE\n  2\nCONTINUOUS\n 70\n    64\n  3\nSolid line\n 72\n    65\n"
        " 73\n      0\n 40\n0.0\n"
        "  0\nLTYPE\n  2\nDASHED\n 70\n    64\n"
        "  3\n__ __ __ __ __ __ __ __ __ __ __ __ __ __ __\n 72\n    65\n"
        " 73\n     2\n 40\n0.75\n 49\n0.5\n 49\n-0.25\n"
        "  0\nLTYPE\n  2\nHIDDEN\n 70\n    64\n"
        "  3\n_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _\n 72\n    65\n"
        " 73\n     2\n 40\n0.375\n 49\n0.25\n 49\n-0.125\n"
        "  0\nLTYPE\n  2\nCENTER\n 70\n    64\n"
        "  3\n____ _ ____ _ ____ _ ____ _ ____ _ ____ _ ____\n 72\n    65\n"
        " 73\n     4\n 40\n2.0\n 49\n1.25\n 49\n-0.25\n 49\n0.25\n 49\n-0.25\n"
        "  0\nLTYPE\n  2\nPHANTOM\n 70\n    64\n"
        "  3\n_____ _ _ _____ _ _ _____ _ _ _____ _ _ ____\n 72\n    65\n"
        " 73\n     6\n 40\n2.5\n 49\n1.25\n 49\n-0.25\n 49\n0.25\n 49\n-0.25\n 49\n0.25\n"
        " 49\n-0.25\n"
        "  0\nLTYPE\n  2\nDOT\n 70\n    64\n"
        "  3\n...............................................\n 72\n    65\n"
        " 73\n     2\n 40\n0.25\n 49\n0.0\n 49\n-0.25\n"
        "  0\nLTYPE\n  2\nDASHDOT\n 70\n    64\n"
        "  3\n__ . __ . __ . __ . __ . __ . __ . __ . __ . __\n 72\n    65\n"
        " 73\n     4\n 40\n1.0\n 49\n0.5\n 49\n-0.25\n 49\n0.0\n 49\n-0.25\n"
        "  0\nENDTAB\n"
        "  0\nTABLE\n  2\nLAYER\n 70\n   7\n"
        "  0\nLAYER\n  2\n0\n 70\n   64\n62\n   7\n  6\nCONTINUOUS\n"
        "  0\nLAYER\n  2\n1\n 70\n   64\n62\n   1\n  6\nDASHED\n"
        "  0\nLAYER\n  2\n2\n 70\n   64\n62\n   2\n  6\nHIDDEN\n"
        "  0\nLAYER\n  2\n3\n 70\n   64\n62\n   3\n  6\nCENTER\n"
        "  0\nLAYER\n  2\n4\n 70\n   64\n62\n   4\n  6\nPHANTOM\n"
        "  0\nLAYER\n  2\n5\n 70\n   64\n62\n   5\n  6\nDOT\n"
        "  0\nLAYER\n  2\n6\n 70\n   64\n62\n   6\n  6\nDASHDOT\n"
        "  0\nENDTAB\n0\nENDSEC\n"
        "  0\nSECTION\n  2\nBLOCKS\n  0\nENDSEC\n"
        "  0\nSECTION\n  2\nENTITIES\n";
    EXPECT_EQ(output(), head);
    DXF_text();
    EXPECT_EQ(output(), "  0\nENDSEC\n  0\nEOF\n");
    // No picture is open now, so a stray end writes nothing.
    DXF_text();
    EXPECT_EQ(output(), "");
}

TEST_F(DxfTest, extents_come_from_the_row_size) {
    term_tbl[DXF_ROW].xmax = 90;     // 1.5 drawing units
    term_tbl[DXF_ROW].ymax = 12345;  // 205.75
    DXF_graphics();
    std::string head = output();
    EXPECT_NE(head.find("  9\n$EXTMAX\n 10\n1.500 \n 20\n205.750\n"), std::string::npos);
    EXPECT_NE(head.find("  9\n$LIMMAX\n 10\n1.500 \n 20\n205.750\n"), std::string::npos);
}

TEST_F(DxfTest, each_move_opens_a_polyline_and_every_open_one_is_ended) {
    begin();
    DXF_linetype(0);
    DXF_move(60, 120);
    DXF_vector(7199, 0);
    DXF_move(30, 4799);  // a move after a move: the first polyline is ended
    DXF_move(0, 0);
    DXF_text();
    EXPECT_EQ(
        output(),
        polyline("0", "CONTINUOUS") + first_vertex("0", "CONTINUOUS", "1.000 ", "2.000 ") +
            vertex("0", "CONTINUOUS", "119.983", "0.000 ") + seqend + polyline("0", "CONTINUOUS") +
            first_vertex("0", "CONTINUOUS", "0.500 ", "79.983") + seqend +
            polyline("0", "CONTINUOUS") + first_vertex("0", "CONTINUOUS", "0.000 ", "0.000 ") +
            seqend + "  0\nENDSEC\n  0\nEOF\n");
}

TEST_F(DxfTest, a_vector_without_an_open_polyline_starts_one_at_the_pen) {
    begin();
    DXF_move(600, 60);
    DXF_put_text(0, 0, "t");  // ends the polyline
    output();
    DXF_vector(1200, 60);
    EXPECT_EQ(output(), polyline("0", "CONTINUOUS") +
                            first_vertex("0", "CONTINUOUS", "10.000", "1.000 ") +
                            vertex("0", "CONTINUOUS", "20.000", "1.000 "));
}

// Each line type keeps its layer; its entities carry their own style, so that no curve
// looks like the border (solid black) or the grid (dotted grey), and none is yellow.
TEST_F(DxfTest, line_types_wrap_onto_the_seven_layers) {
    struct {
        int type;
        const char *layer, *lines;
        int colour;
    } cases[] = {
        {-2, "2", "CONTINUOUS", 7},
        {-1, "1", "DOT", 8},
        {0, "0", "CONTINUOUS", 1},
        {1, "1", "DASHED", 5},
        {2, "2", "HIDDEN", 3},
        {3, "3", "CENTER", 6},
        {4, "4", "PHANTOM", 30},
        {5, "5", "DASHDOT", 1},
        {6, "6", "DASHED", 3},
        {7, "0", "CONTINUOUS", 1},
        {8, "1", "DASHED", 5},
        {-9, "2", "DOT", 8},
        // 2^31 = 2 (mod 7) and 2^31 - 1 = 1 (mod 7): the extremes must not overflow.
        {INT_MIN, "2", "DOT", 8},
        {INT_MAX, "1", "DASHED", 5},
    };
    begin();
    for (const auto &c : cases) {
        DXF_linetype(c.type);
        DXF_move(0, 0);
        DXF_vector(60, 60);
        EXPECT_EQ(output(), std::string(c.type == -2 ? "" : seqend) +
                                polyline(c.layer, c.lines, c.colour) +
                                first_vertex(c.layer, c.lines, "0.000 ", "0.000 ") +
                                vertex(c.layer, c.lines, "1.000 ", "1.000 "))
            << c.type;
    }
}

TEST_F(DxfTest, large_coordinates_keep_their_exact_value) {
    begin();
    DXF_move(4294967295u, 0);
    DXF_vector(4294967295u, 4294967295u);
    // 4294967295 / 60 = 71582788.25
    EXPECT_EQ(output(), polyline("0", "CONTINUOUS") +
                            first_vertex("0", "CONTINUOUS", "71582788.250", "0.000 ") +
                            vertex("0", "CONTINUOUS", "71582788.250", "71582788.250"));
}

// The text entity for a text at (600, 1200) with 4 characters, for each angle and
// justification. Advance 70.56 and baseline 31.2 device units; 60 units to a drawing unit.
TEST_F(DxfTest, text_alignment_points_follow_angle_and_justification) {
    struct {
        int angle, justify;
        const char *x1, *y1, *x2, *y2;
    } cases[] = {
        // (600, 1200 - 31.2) = (10, 19.48)
        {0, 0, "10.000", "19.480", nullptr, nullptr},
        // x - 70.56*4/2 = 458.88 -> 7.648
        {0, 1, "7.648 ", "19.480", "10.000", "19.480"},
        // x - 282.24 = 317.76 -> 5.296
        {0, 2, "5.296 ", "19.480", "10.000", "19.480"},
        // (600 + 31.2, 1200) = (10.52, 20)
        {1, 0, "10.520", "20.000", nullptr, nullptr},
        // y - 141.12 = 1058.88 -> 17.648
        {1, 1, "10.520", "17.648", "10.520", "20.000"},
        // y - 282.24 = 917.76 -> 15.296: the same advance as horizontal text
        {1, 2, "10.520", "15.296", "10.520", "20.000"},
    };
    begin();
    for (const auto &c : cases) {
        EXPECT_EQ(DXF_text_angle(c.angle), 1);
        EXPECT_EQ(DXF_justify_text(c.justify), 1);
        DXF_put_text(600, 1200, "abcd");
        std::string want = std::string("  0\nTEXT\n  8\n0\n 10\n") + c.x1 + "\n 20\n" + c.y1 +
                           "\n 30\n0.000\n 40\n1.456 \n  1\nabcd\n 50\n" +
                           (c.angle ? "90.000" : "0.000 ") + "\n  7\nSTANDARD\n";
        if (c.x2)
            want += " 72\n" + std::to_string(c.justify) + "\n 11\n" + c.x2 + "\n 21\n" + c.y2 +
                    "\n 31\n0.000\n";
        EXPECT_EQ(output(), want) << c.angle << " " << c.justify;
    }
}

TEST_F(DxfTest, texts_end_an_open_polyline_but_an_empty_text_writes_nothing) {
    begin();
    DXF_move(0, 0);
    output();
    DXF_put_text(0, 0, "");
    EXPECT_EQ(output(), "");
    DXF_put_text(60, 60, "x");
    std::string s = output();
    EXPECT_EQ(s.rfind(seqend + "  0\nTEXT\n", 0), 0u) << s;
    DXF_text();
    // The polyline was ended by the text, so the end of the file has no second SEQEND.
    EXPECT_EQ(output(), "  0\nENDSEC\n  0\nEOF\n");
}

TEST_F(DxfTest, texts_become_one_line_seven_bit_values) {
    struct {
        const char *in, *out;
        long long chars;
    } cases[] = {
        {"plain 1.5%", "plain 1.5%", 10},
        // Control bytes in caret notation; a caret itself is followed by a blank.
        {"a\nb", "a^Jb", 3},
        {"\r\t\x01\x1f", "^M^I^A^_", 4},
        {"x^2", "x^ 2", 3},
        // Outside ASCII: the code point of valid UTF-8, else the byte as Latin-1.
        {"\xc3\xa9t\xc3\xa9", "\\U+00E9t\\U+00E9", 3},
        {"\xe2\x82\xac", "\\U+20AC", 1},
        {"\xff\xc3", "\\U+00FF\\U+00C3", 2},
        {"\xc0\xaf", "\\U+00C0\\U+00AF", 2},              // overlong form
        {"\xed\xa0\x80", "\\U+00ED\\U+00A0\\U+0080", 3},  // a surrogate
        {"\xf0\x9f\x98\x80", "\\U+FFFD", 1},              // beyond 16 bits
        {"\x7f", "\\U+007F", 1},
        // Only a backslash that would start an escape is itself escaped.
        {"C:\\Users \\U+0041", "C:\\Users \\U+005CU+0041", 16},
        {"\\U", "\\U", 2},
    };
    for (const auto &c : cases) {
        long long n = -1;
        EXPECT_EQ(dxf_encode_text(c.in, &n), c.out) << c.in;
        EXPECT_EQ(n, c.chars) << c.in;
    }
}

TEST_F(DxfTest, a_newline_in_a_text_stays_inside_its_value) {
    begin();
    DXF_justify_text(1);
    DXF_put_text(600, 600, "two\nlines");
    // 9 characters: 600 - 70.56*9/2 = 282.48 -> 4.708
    EXPECT_EQ(output(), "  0\nTEXT\n  8\n0\n 10\n4.708 \n 20\n9.480 \n 30\n0.000\n"
                        " 40\n1.456 \n  1\ntwo^Jlines\n 50\n0.000 \n  7\nSTANDARD\n"
                        " 72\n1\n 11\n10.000\n 21\n9.480 \n 31\n0.000\n");
}

TEST_F(DxfTest, init_and_reset_return_to_the_first_slot_and_origin) {
    begin();
    DXF_linetype(3);
    DXF_text_angle(1);
    DXF_move(600, 600);
    DXF_text();
    DXF_init();
    DXF_graphics();
    output();
    DXF_vector(60, 0);  // no move yet: starts from the origin on the first layer
    EXPECT_EQ(output(), polyline("0", "CONTINUOUS") +
                            first_vertex("0", "CONTINUOUS", "0.000 ", "0.000 ") +
                            vertex("0", "CONTINUOUS", "1.000 ", "0.000 "));
    DXF_reset();
    DXF_put_text(0, 60, "a");  // init turned the text back to horizontal
    EXPECT_NE(output().find(" 50\n0.000 \n"), std::string::npos);
}

TEST_F(DxfTest, unknown_justification_modes_write_left_text) {
    begin();
    EXPECT_EQ(DXF_justify_text(7), 1);
    DXF_put_text(0, 60, "a");
    EXPECT_EQ(output().find(" 72\n"), std::string::npos);
}

}  // namespace
