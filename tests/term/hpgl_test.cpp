// The hpgl and pcl5 drivers, called directly on a temporary output file. Expected bytes are
// worked out by hand from the HP-GL and HP-GL/2 rules (ESC is \x1b, ETX \x03).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "driver_fixture.h"
#include "term/hpgl.h"
#include "term/term.h"

namespace {

constexpr int HPGL_ROW = 12, PCL_ROW = 21;

class HpglTest : public DriverTest {
protected:
    HpglTest() : DriverTest({{HPGL_ROW, "hpgl"}, {PCL_ROW, "pcl5"}}) {}
    void prepare() override {
        // The font sizes live in the driver; put every font back to its documented size
        // (216 / (2 x 15.428571428571429) is the stick font's pitch 7).
        term = PCL_ROW;
        options("landscape stick 15.428571428571429");
        options("landscape cg_times 14");
        options("landscape univers 14");
        restore_row(PCL_ROW);
        term = HPGL_ROW;
    }
    void parse_options() override { PCL_options(); }
    void hpgl_page() {
        term = HPGL_ROW;
        HPGL_init();
        HPGL_graphics();
        output();
    }
    void pcl_page() {
        term = PCL_ROW;
        PCL_init();
        PCL_graphics();
        output();
    }
};

// An independent reading of the "PE" number format: 63..126 carry more groups, 191..254 end
// the number, least significant group first, the sign in the lowest bit.
std::vector<int64_t> decode_pe(const std::string &bytes) {
    std::vector<int64_t> out;
    uint64_t v = 0;
    int shift = 0;
    for (unsigned char c : bytes) {
        if (c >= 63 && c <= 126) {
            v |= uint64_t(c - 63) << shift;
            shift += 6;
        } else if (c >= 191 && c <= 254) {
            v |= uint64_t(c - 191) << shift;
            out.push_back((v & 1) ? -int64_t(v >> 1) : int64_t(v >> 1));
            v = 0;
            shift = 0;
        } else {
            ADD_FAILURE() << "byte " << int(c) << " is not part of a PE number";
        }
    }
    EXPECT_EQ(shift, 0) << "unterminated number";
    return out;
}

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

TEST(Hpgl2Encode, PublishedExamplesAndRoundTrip) {
    struct Case {
        int64_t n;
        std::string enc;
    } cases[] = {
        {0, bytes({191})},      {1, bytes({193})},       {-1, bytes({194})},
        {32, bytes({63, 192})}, {100, bytes({71, 194})}, {10000, bytes({95, 119, 195})},
        {20, bytes({231})},     {-10, bytes({212})},     {31, bytes({253})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(HPGL2_encode(c.n), c.enc);
    }
    for (int64_t n : {int64_t(-32), int64_t(63), int64_t(-1073741823), int64_t(1073741823),
                      int64_t(INT32_MIN), int64_t(UINT32_MAX), INT64_MAX / 2}) {
        SCOPED_TRACE(n);
        std::string e = HPGL2_encode(n);
        unsigned char last = static_cast<unsigned char>(e.back());
        EXPECT_TRUE(last >= 191 && last <= 254);
        EXPECT_EQ(decode_pe(e), std::vector<int64_t>{n});
    }
}

TEST_F(HpglTest, RowsUseTheirOwnAndTheSharedEntries) {
    const term_entry &h = term_tbl[HPGL_ROW], &p = term_tbl[PCL_ROW];
    EXPECT_EQ(h.options, &options_null);
    EXPECT_EQ(h.scale, &null_scale);
    EXPECT_EQ(h.text_angle, &HPGL_text_angle);
    EXPECT_EQ(h.justify_text, &null_justify_text);
    EXPECT_EQ(h.move, &HPGL_move);
    EXPECT_EQ(h.put_text, &HPGL_put_text);
    EXPECT_EQ(p.options, &PCL_options);
    EXPECT_EQ(p.scale, &null_scale);
    EXPECT_EQ(p.text_angle, &HPGL2_text_angle);
    EXPECT_EQ(p.justify_text, &HPGL2_justify_text);
    EXPECT_EQ(p.vector, &HPGL2_vector);
    EXPECT_EQ(p.linetype, &HPGL2_linetype);
    EXPECT_EQ(h.point, &do_point);  // pens, no dashes
    EXPECT_EQ(p.point, &HPGL2_point);
    for (const term_entry *t : {&h, &p}) EXPECT_EQ(t->arrow, &do_arrow);
}

TEST_F(HpglTest, HpglPageFrameAndPens) {
    HPGL_graphics();
    EXPECT_EQ(output(), "\x1b.Y\n\x1b.I81;;17:\x1b.N;19:\x1b.M500:\nIN;\nSC0,10000,0,7500;\n"
                        "SR0.800000,1.600000;\n");
    // Pen (lt + 2) mod 6 + 1, written only when it changes; negative types wrap the same way.
    struct Case {
        int lt;
        const char *out;
    } cases[] = {
        {-2, "PU;\nSP1;\n"},
        {-2, ""},
        {-1, "PU;\nSP2;\n"},
        {0, "PU;\nSP3;\n"},
        {3, "PU;\nSP6;\n"},
        {4, "PU;\nSP1;\n"},
        {10, ""},
        {-3, "PU;\nSP6;\n"},
        {INT_MAX, "PU;\nSP4;\n"},
        {INT_MIN, "PU;\nSP1;\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lt);
        HPGL_linetype(c.lt);
        EXPECT_EQ(output(), c.out);
    }
    HPGL_text();
    EXPECT_EQ(output(), "PUSP0;\x1b.Z\n");
    // "SP0" put the pen away, and "IN" forgets it: the same line type selects it again.
    HPGL_graphics();
    output();
    HPGL_linetype(INT_MIN);
    EXPECT_EQ(output(), "PU;\nSP1;\n");
}

TEST_F(HpglTest, HpglMovesAndVectors) {
    hpgl_page();
    HPGL_move(100, 200);
    HPGL_move(100, 200);
    EXPECT_EQ(output(), "PU;PA100,200;\n");
    HPGL_vector(300, 200);
    HPGL_vector(300, 400);
    EXPECT_EQ(output(), "PD;PA300,200;\nPA300,400;\n");
    HPGL_move(300, 400);  // already there
    HPGL_vector(0, 0);
    EXPECT_EQ(output(), "PA0,0;\n");
    HPGL_move(5, 5);
    HPGL_vector(6, 6);
    EXPECT_EQ(output(), "PU;PA5,5;\nPD;PA6,6;\n");
    // A line type lifts the pen.
    HPGL_linetype(0);
    HPGL_vector(7, 7);
    EXPECT_EQ(output(), "PU;\nSP3;\nPD;PA7,7;\n");
    // Coordinates beyond the HP-GL integer range are clamped.
    HPGL_move(UINT_MAX, 4000000000u);
    EXPECT_EQ(output(), "PU;PA1073741823,1073741823;\n");
    // A new picture always writes its first move.
    HPGL_graphics();
    output();
    HPGL_move(1073741823u, 1073741823u);
    EXPECT_EQ(output(), "PU;PA1073741823,1073741823;\n");
}

TEST_F(HpglTest, HpglLabels) {
    hpgl_page();
    HPGL_put_text(500, 500, "abc");
    EXPECT_EQ(output(), "PU;PA500,440;\nLBabc\x03\n");
    // The label moved the pen, so the same spot is written again for a second label.
    HPGL_put_text(500, 500, "d");
    EXPECT_EQ(output(), "PU;PA500,440;\nLBd\x03\n");
    EXPECT_EQ(HPGL_text_angle(1), 1);
    HPGL_put_text(500, 500, "up");
    EXPECT_EQ(output(), "DI0,1;\nPU;PA560,500;\nLBup\x03\n");
    EXPECT_EQ(HPGL_text_angle(0), 1);
    // Near the bottom edge the label starts below it instead of wrapping around.
    HPGL_put_text(0, 10, "");
    EXPECT_EQ(output(), "DI1,0;\nPU;PA0,-50;\nLB\x03\n");
}

// No text can end a label early or reach the device as an instruction: ETX, ESC and every
// other control byte become blanks, bytes above 126 become "?".
TEST_F(HpglTest, LabelTextCannotEscape) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a\x03PD;PA0,0;b", "a PD;PA0,0;b"},
        {"\x1b%0A\x1b"
         "E",
         " %0A E"},
        {"\x1b.Z\x1b.Y", " .Z .Y"},
        {"tab\there\nnew\rret\x7f", "tab here new ret "},
        {"caf\xc3\xa9 \x83\x9b", "caf?? ??"},
        {"plain;text:,LB", "plain;text:,LB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.out);
        hpgl_page();
        HPGL_put_text(1000, 1000, c.in);
        EXPECT_EQ(output(), std::string("PU;PA1000,940;\nLB") + c.out + "\x03\n");
        pcl_page();
        HPGL2_put_text(1000, 1000, c.in);
        std::string s = output();
        std::string tail = std::string(";\nLB") + c.out + "\x03\n";
        ASSERT_GE(s.size(), tail.size());
        EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
    }
    HPGL2_put_text(0, 100, nullptr);
    std::string s = output();
    EXPECT_EQ(s.substr(s.size() - 6), ";\nLB\x03\n");
    hpgl_page();
    HPGL_put_text(0, 100, nullptr);
    EXPECT_EQ(output(), "PU;PA0,40;\nLB\x03\n");
}

TEST_F(HpglTest, PclOptions) {
    struct Case {
        const char *input, *options;
        unsigned v_char, h_char;
        const char *font_selection;
    } cases[] = {
        {"", " landscape univers 14.000000", 197, 131,
         "INSP1SD1,277,2,1,4,14.000000,5,0,6,0,7,4148\n"},
        {"p", " portrait univers 14.000000", 197, 131,
         "INSP1SD1,277,2,1,4,14.000000,5,0,6,0,7,4148\n"},
        // 12 x 1016 / 72 = 169.3; 2 x 169 / 3 = 112.7; pitch 216 / 24 = 9. The option text
        // names the point size, which is what the parser reads back.
        {"portrait stick 12", " portrait stick 12.000000", 169, 112,
         "INSP1SD1,277,2,0,3,9.000000,5,0,6,0,7,48\n"},
        {"l c 10.5", " landscape cg_times 10.500000", 148, 98,
         "INSP1SD1,277,2,1,4,10.500000,5,0,6,0,7,4101\n"},
        {"land univ 1", " landscape univers 1.000000", 14, 9,
         "INSP1SD1,277,2,1,4,1.000000,5,0,6,0,7,4148\n"},
        {"p s 1000 ; foo", " portrait stick 1000.000000", 14111, 9407,
         "INSP1SD1,277,2,0,3,0.108000,5,0,6,0,7,48\n"},
        // Any size above 0 is a size: 0.5 x 1016 / 72 = 7.06, 2 x 7 / 3 = 4.67; at 0.05 the
        // cell truncates to nothing and the pitch is 216 / 0.1.
        {"l u 0.5", " landscape univers 0.500000", 7, 4,
         "INSP1SD1,277,2,1,4,0.500000,5,0,6,0,7,4148\n"},
        {"p s 0.05", " portrait stick 0.050000", 0, 0,
         "INSP1SD1,277,2,0,3,2160.000000,5,0,6,0,7,48\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        options("landscape univers 14");
        term_tbl[PCL_ROW].v_char = 197;
        term_tbl[PCL_ROW].h_char = 131;
        term = PCL_ROW;
        EXPECT_EQ(options(c.input), c.options);
        EXPECT_TRUE(END_OF_COMMAND());
        EXPECT_EQ(term_tbl[PCL_ROW].v_char, c.v_char);
        EXPECT_EQ(term_tbl[PCL_ROW].h_char, c.h_char);
        PCL_graphics();
        EXPECT_EQ(output(), std::string("\x1b%0B") + c.font_selection);
        // What save writes must give the same settings again.
        std::string saved = term_options;
        options("landscape univers 14");
        EXPECT_EQ(options(saved), saved);
        PCL_graphics();
        EXPECT_EQ(output(), std::string("\x1b%0B") + c.font_selection);
        // The size stays with its font while another one is chosen without a size.
        options(saved.find("univers") != std::string::npos ? "landscape stick"
                                                           : "landscape univers");
        EXPECT_EQ(options(saved.substr(0, saved.rfind(' '))), saved);
    }
    options("landscape stick 15.428571428571429");
}

TEST_F(HpglTest, PclBadOptionsChangeNothing) {
    term = PCL_ROW;
    options("portrait cg_times 20");
    const unsigned v = term_tbl[PCL_ROW].v_char, h = term_tbl[PCL_ROW].h_char;
    struct Case {
        const char *input;
        int at;  // the token the error points at
    } cases[] = {
        {"sideways", 0},      {"landscape bold", 1}, {"l stick 0", 2},  {"l stick -3", 2},
        {"l stick 'big'", 2}, {"l s x", 2},          {"l u 1000.5", 2}, {"l u 1e300", 2},
        {"Landscape", 0},     {"landscapes", 0},     {"l Univers", 1},  {"12", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        scan(c.input);
        EXPECT_THROW(PCL_options(), command_abort);
        EXPECT_EQ(c_token, c.at);
        EXPECT_EQ(term_options, " portrait cg_times 20.000000");
        EXPECT_EQ(term_tbl[PCL_ROW].v_char, v);
        EXPECT_EQ(term_tbl[PCL_ROW].h_char, h);
    }
    PCL_init();
    EXPECT_EQ(output(), "\x1b"
                        "E\x1b&l1X\x1b&l0O\n");
    EXPECT_EQ(term_tbl[PCL_ROW].xmax, 7500u);
    EXPECT_EQ(term_tbl[PCL_ROW].ymax, 10000u);
    options("landscape univers 14");
}

TEST_F(HpglTest, PclPageAndPolylines) {
    term = PCL_ROW;
    PCL_init();
    EXPECT_EQ(output(), "\x1b"
                        "E\x1b&l1X\x1b&l1O\n");
    EXPECT_EQ(term_tbl[PCL_ROW].xmax, 10000u);
    EXPECT_EQ(term_tbl[PCL_ROW].ymax, 7500u);
    PCL_graphics();
    EXPECT_EQ(output(), "\x1b%0BINSP1SD1,277,2,1,4,14.000000,5,0,6,0,7,4148\n");
    // The first move of a picture is absolute; later ones inside the open PE are offsets.
    HPGL2_move(100, 100);
    EXPECT_EQ(output(), "PE<=" + bytes({71, 194, 71, 194}) + "\n");
    HPGL2_move(120, 90);
    EXPECT_EQ(output(), "<" + bytes({231, 212}) + "\n");
    HPGL2_vector(120, 190);
    EXPECT_EQ(output(), bytes({191, 71, 194}) + "\n");
    // A line type ends the PE; the next vector opens one with offsets.
    HPGL2_linetype(0);
    HPGL2_vector(121, 189);
    EXPECT_EQ(output(), ";\nPW.15LTPE" + bytes({193, 194}) + "\n");
    HPGL2_linetype(18);  // 18 mod 18 is the same type: nothing but the end of the PE
    HPGL2_linetype(7);
    HPGL2_linetype(17);
    HPGL2_linetype(-2);
    HPGL2_linetype(-1);
    HPGL2_linetype(-5);
    HPGL2_linetype(-5);
    EXPECT_EQ(output(), ";\nPW.12LT4,2PW.08LT8,2PW.2LTPW.1LT1,.25");
    HPGL2_move(0, 0);
    EXPECT_EQ(output(), "PE<" + bytes({114, 194, 122, 196}) + "\n");
    PCL_text();
    EXPECT_EQ(output(), ";\n\x1b%1A\x1b&l0H\n");
    // A new picture starts with an absolute position and writes its line type again.
    PCL_graphics();
    output();
    HPGL2_linetype(-5);
    HPGL2_linetype(-1);
    HPGL2_vector(1, 2);
    EXPECT_EQ(output(), "PW.1LT1,.25PE=" + bytes({193, 195}) + "\n");
    PCL_text();
    PCL_reset();
    EXPECT_EQ(output(), ";\n\x1b%1A\x1b&l0H\n\x1b%0A\x1b"
                        "E\n");
}

TEST_F(HpglTest, PclTextPlacement) {
    pcl_page();
    EXPECT_EQ(HPGL2_justify_text(1), 1);
    EXPECT_EQ(output(), "LO4");
    // q = 197 / 4 = 49: horizontal labels start 49 below y, vertical ones 49 right of x.
    HPGL2_put_text(500, 500, "h");
    EXPECT_EQ(output(), "PE<=" + HPGL2_encode(500) + HPGL2_encode(451) + "\n;\nLBh\x03\n");
    EXPECT_EQ(HPGL2_text_angle(1), 1);
    HPGL2_put_text(500, 500, "v");
    EXPECT_EQ(output(), "DI0,1PE<=" + HPGL2_encode(549) + HPGL2_encode(500) + "\n;\nLBv\x03\n");
    // Inside a PE the direction ends it with ";" alone, justification with ";\n".
    HPGL2_move(10, 10);
    EXPECT_EQ(HPGL2_text_angle(0), 1);
    HPGL2_move(10, 20);
    EXPECT_EQ(HPGL2_justify_text(3), 0);
    EXPECT_EQ(HPGL2_justify_text(-1), 0);
    EXPECT_EQ(HPGL2_justify_text(0), 1);
    EXPECT_EQ(HPGL2_justify_text(2), 1);
    EXPECT_EQ(output(), "PE<=" + HPGL2_encode(10) + HPGL2_encode(10) + "\n;DI1,0PE<" +
                            HPGL2_encode(0) + HPGL2_encode(10) + "\n;\nLO1LO7");
    // Near the edge the start is negative, not wrapped: offsets (-10, -69) from (10, 20).
    HPGL2_put_text(0, 0, "");
    EXPECT_EQ(output(), "PE<" + bytes({212, 74, 193}) + "\n;\nLB\x03\n");
}

}  // namespace
