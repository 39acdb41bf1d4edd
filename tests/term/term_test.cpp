// Terminal selection, the shared point and arrow routines and the test pattern, checked
// against a recording driver put into one row of the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "expr/scanner.h"
#include "term/aifm.h"
#include "term/bitmap.h"
#include "term/hpgl.h"
#include "term/mif.h"
#include "term/raster.h"
#include "term/term.h"

namespace {

// Checks the terminal layer by letting a fake driver write down what reaches it. The rec_
// functions append one record per driver call to a shared list, and the fixture puts them into a
// table row, selects that row and clears the list. A test then runs a shared routine or command
// and compares the list, or the part picked out by only(), with hand-worked coordinates. The plain
// tests work on the real table and on real output files instead. Terminal, output and scanner
// state are global, so tests that change the selected terminal put it back.
struct call {
    std::string what;
    long long a = 0, b = 0;
    std::string text;
    // Compares all four fields, so a whole drawing sequence can be checked by comparing two
    // vectors, order included.
    bool operator==(const call &o) const {
        return what == o.what && a == o.a && b == o.b && text == o.text;
    }
};
// Lets a failed comparison print readable records: a move shows as M(95,200), and the text is
// added only when there is one, as in T(936,580,-1).
std::ostream &operator<<(std::ostream &os, const call &c) {
    return os << c.what << "(" << c.a << "," << c.b << (c.text.empty() ? "" : "," + c.text) << ")";
}

// Global because table entries are plain function pointers and carry no object to record into. The
// list keeps growing until it is cleared, so a test that draws twice clears it in between.
std::vector<call> calls;
// What the fake driver replies when asked to justify, rotate or scale. Zero means it can't and the
// caller must cope; the tests set 1 for a driver that does the work itself.
int justify_answer = 0, angle_answer = 0, scale_answer = 0;

// The unsigned coordinates are widened, not turned back into signed values, so one that wrapped
// below zero would show up as a huge number instead of passing for a small negative one.
void rec_move(unsigned x, unsigned y) { calls.push_back({"M", x, y, ""}); }
void rec_vector(unsigned x, unsigned y) { calls.push_back({"V", x, y, ""}); }
void rec_linetype(int t) { calls.push_back({"L", t, 0, ""}); }
void rec_put_text(unsigned x, unsigned y, const char *s) { calls.push_back({"T", x, y, s}); }
int rec_text_angle(int a) {
    calls.push_back({"A", a, 0, ""});
    return angle_answer;
}
int rec_justify(int m) {
    calls.push_back({"J", m, 0, ""});
    return justify_answer;
}
// Answers without recording, so expected sequences have no entry for the scale question.
int rec_scale(double, double) { return scale_answer; }
// The position fills both number fields, so the symbol number travels as text: {"P", 988, 40,
// "25"} is symbol 25 at (988, 40).
void rec_point(unsigned x, unsigned y, int n) { calls.push_back({"P", x, y, std::to_string(n)}); }
// The start goes into the number fields; end point and head flag are packed into the text, so "280
// 150 1" means an arrow to (280, 150) with a head.
void rec_arrow(unsigned sx, unsigned sy, unsigned ex, unsigned ey, int head) {
    calls.push_back(
        {"R", sx, sy, std::to_string(ex) + " " + std::to_string(ey) + " " + std::to_string(head)});
}
void rec_graphics() { calls.push_back({"G", 0, 0, ""}); }
void rec_text() { calls.push_back({"X", 0, 0, ""}); }
void rec_init() { calls.push_back({"I", 0, 0, ""}); }
void rec_reset() { calls.push_back({"Z", 0, 0, ""}); }
// Besides recording the call it sets term_options, so a test can tell that the options text really
// came from this driver.
void rec_options() {
    calls.push_back({"O", 0, 0, ""});
    term_options = "opt";
}

// Shorthand for expected values. The records must match those of rec_move and rec_vector field for
// field, empty text included.
call M(long long x, long long y) { return {"M", x, y, ""}; }
call V(long long x, long long y) { return {"V", x, y, ""}; }

// Borrows row 3 for a recording driver and puts everything back afterwards.
class recording_term : public ::testing::Test {
protected:
    static constexpr int ROW = 3;
    term_entry saved{};
    int saved_term = 0;
    bool saved_init = false;
    float saved_xsize = 1, saved_ysize = 1;

    // Starts each test with the recorder selected and marked as initialised, so no init record
    // appears unless the test clears term_init first. The answers go back to zero because an
    // earlier test may have set them.
    void SetUp() override {
        saved = term_tbl[ROW];
        saved_term = term;
        saved_init = term_init;
        saved_xsize = xsize;
        saved_ysize = ysize;
        // Filled by position: xmax 1000, ymax 600, v_char 20, h_char 10, v_tic 8, h_tic 6, then
        // the entry functions. Expected coordinates below are worked out from these sizes, so
        // changing one means reworking them. Entries of the same type, such as rec_move and
        // rec_vector, could be swapped without a compile error.
        term_tbl[ROW] = {"recorder",
                         "records calls",
                         1000,
                         600,
                         20,
                         10,
                         8,
                         6,
                         rec_options,
                         rec_init,
                         rec_reset,
                         rec_text,
                         rec_scale,
                         rec_graphics,
                         rec_move,
                         rec_vector,
                         rec_linetype,
                         rec_put_text,
                         rec_text_angle,
                         rec_justify,
                         rec_point,
                         rec_arrow};
        term = ROW;
        term_init = true;
        calls.clear();
        justify_answer = angle_answer = scale_answer = 0;
    }
    // The table is shared by the whole test program, and the table tests expect the real driver in
    // this row, so the row must be put back along with the selection, the flag and the scale
    // factors.
    void TearDown() override {
        term_tbl[ROW] = saved;
        term = saved_term;
        term_init = saved_init;
        xsize = saved_xsize;
        ysize = saved_ysize;
    }
    // Keeps the records whose letter occurs in kinds, in call order. only("ZO") gives resets and
    // options calls together, which lets a test look at one aspect without listing every stroke.
    std::vector<call> only(const char *kinds) const {
        std::vector<call> out;
        for (const call &c : calls)
            if (std::strchr(kinds, c.what[0])) out.push_back(c);
        return out;
    }
};

}  // namespace

// The lookup gives the row index for a unique prefix, -1 when no name starts with the text and -2
// when several do. "ps" fits pslatex and pstricks, so it is -2, while the empty text fits every
// name. Case counts, and text longer than the name it begins with does not match. Adding a row can
// make a short prefix ambiguous and change the expected values here.
TEST(change_term, prefixes_select_one_row_or_report_why_not) {
    struct {
        const char *typed;
        int expected;
    } cases[] = {
        // "d" also starts "dxf", so it is ambiguous like "e".
        {"d", -2},
        {"du", 2},
        {"dum", 2},
        {"dumb", 2},
        {"e", -2},
        {"ps", -2},
        {"m", -2},
        {"mi", 18},
        {"mf", 17},
        {"dumbx", -1},
        {"DUMB", -1},
        {"t", -2},
        {"ta", 1},
        {"tp", 27},
        {"v", -2},
        {"vg", 29},
        {"post", 22},
        {"pslatex", 23},
        {"x", -1},
        {"epson", -2},
        {"epson_6", 8},
        {"hp", -2},
        {"hpd", 14},
        {"", -2},
        // The appended rows: "s" now also starts "svg", "p" also "png" and "pdf".
        {"s", -2},
        {"st", 25},
        {"starc", 25},
        {"sv", 31},
        {"svg", 31},
        {"p", -2},
        {"pn", 30},
        {"pd", 32},
        {"pdf", 32},
        {"pdfx", -1},
        {"pb", 20},
    };
    int saved = term;
    // Each case starts from row 0 with the flag set, so a success must visibly change both, and a
    // leftover from the previous case can't hide a failure.
    for (const auto &c : cases) {
        term = 0;
        term_init = true;
        int got = change_term(c.typed, int(std::strlen(c.typed)));
        EXPECT_EQ(got, c.expected) << "typed '" << c.typed << "'";
        if (got >= 0) {
            EXPECT_EQ(term, got);
            EXPECT_FALSE(term_init);
        } else {
            EXPECT_EQ(term, 0) << "a failed lookup must leave the terminal alone";
        }
    }
    // Only the first length characters count.
    EXPECT_EQ(change_term("mifxyz", 2), 18);
    term = saved;
    term_init = false;
}

// Callers and these tests refer to rows by index, so the order matters as much as the names. The
// array has TERM_COUNT elements: too many rows here won't compile, and too few leave a null name
// that fails the comparison.
TEST(term_table, rows_keep_their_names_and_sizes) {
    struct {
        const char *name;
        unsigned xmax, ymax, v_char, h_char, v_tic, h_tic;
    } rows[TERM_COUNT] = {
        {"unknown", 100, 100, 1, 1, 1, 1},
        {"table", 100, 100, 1, 1, 1, 1},
        {"dumb", 79, 24, 1, 1, 1, 1},
        {"aifm", 5000, 3500, 140, 84, 43, 43},
        {"dxf", 7200, 4800, 124, 100, 48, 72},
        {"eepic", 1500, 900, 45, 22, 20, 20},
        {"emtex", 1500, 900, 45, 22, 20, 20},
        {"epson_180dpi", 1260, 1080, 31, 19, 18, 18},
        {"epson_60dpi", 480, 360, 11, 7, 6, 6},
        {"epson_lx800", 512, 384, 11, 7, 6, 6},
        {"gpic", 1500, 900, 45, 22, 20, 20},
        {"hp500c", 480, 480, 48, 80, 5, 5},
        {"hpgl", 10000, 7500, 240, 120, 107, 107},
        {"hpljii", 480, 480, 48, 80, 5, 5},
        {"hpdj", 480, 480, 48, 80, 5, 5},
        {"hppj", 1712, 1440, 21, 13, 10, 6},
        {"latex", 1500, 900, 45, 22, 20, 20},
        {"mf", 1500, 900, 45, 22, 20, 20},
        {"mif", 15000, 10000, 400, 150, 66, 66},
        {"nec_cp6", 400, 320, 11, 7, 6, 6},
        {"pbm", 640, 480, 11, 11, 5, 5},
        {"pcl5", 10000, 7500, 197, 131, 107, 107},
        {"postscript", 7200, 5040, 140, 84, 63, 63},
        {"pslatex", 7200, 5040, 100, 60, 63, 63},
        {"pstricks", 1500, 900, 45, 22, 20, 20},
        {"starc", 512, 384, 11, 7, 6, 6},
        {"texdraw", 1500, 900, 45, 22, 20, 20},
        {"tpic", 5000, 3000, 152, 73, 69, 69},
        {"vesa", 640, 480, 11, 7, 4, 4},
        {"vgal", 640, 480, 11, 7, 4, 4},
        // Appended rows; their sizes follow their options and fonts.
        {"png", 0, 0, 0, 0, 0, 0},
        {"svg", 0, 0, 0, 0, 0, 0},
        {"pdf", 0, 0, 0, 0, 0, 0},
    };
    for (int i = 0; i < TERM_COUNT; i++) {
        const term_entry &t = term_tbl[i];
        EXPECT_STREQ(t.name, rows[i].name) << "row " << i;
        // Drivers rewrite their own sizes at run time (dumb options, pslatex scale).
        if (i == 2 || i == 23 || i >= 30) continue;
        // Reached only for rows with fixed sizes; the skipped ones have had just their name
        // checked.
        EXPECT_EQ(t.xmax, rows[i].xmax) << t.name;
        EXPECT_EQ(t.ymax, rows[i].ymax) << t.name;
        EXPECT_EQ(t.v_char, rows[i].v_char) << t.name;
        EXPECT_EQ(t.h_char, rows[i].h_char) << t.name;
        EXPECT_EQ(t.v_tic, rows[i].v_tic) << t.name;
        EXPECT_EQ(t.h_tic, rows[i].h_tic) << t.name;
    }
    EXPECT_STREQ(term_tbl[22].description,
                 "PostScript graphics language [mode \"fontname\" font_size]");
}

// Each shared entry is named in exactly the rows listed for it; the pseudo-terminals use
// the do-nothing entries throughout.
TEST(term_table, shared_entries_sit_in_their_rows) {
    // Looks a row up by its full name, so the expectations below don't depend on row numbers.
    // Gives -1 if there is none.
    auto index_of = [](const char *name) {
        for (int i = 0; i < TERM_COUNT; i++)
            if (std::strcmp(term_tbl[i].name, name) == 0) return i;
        return -1;
    };
    // Turns a list of names into one flag per row. A name missing from the table is reported as a
    // failure and then skipped, so -1 is never used as an index into the flags.
    auto rows = [&](std::initializer_list<const char *> names) {
        std::vector<bool> in(TERM_COUNT, false);
        for (const char *n : names) {
            int i = index_of(n);
            EXPECT_GE(i, 0) << n;
            if (i >= 0) in[size_t(i)] = true;
        }
        return in;
    };
    // UNKNOWN_null fits more than one signature, so the declared pointer type selects which
    // function the later comparisons mean.
    void (*const null_point)(unsigned, unsigned, int) = UNKNOWN_null;
    void (*const null_arrow)(unsigned, unsigned, unsigned, unsigned, int) = UNKNOWN_null;
    const std::vector<bool> uses_options_null =
        rows({"unknown", "table", "dxf", "eepic", "epson_180dpi", "epson_60dpi", "epson_lx800",
              "hpgl", "mf", "pstricks", "starc", "texdraw", "vgal"});
    const std::vector<bool> uses_null_text_angle = rows({"unknown", "table", "dumb", "mif"});
    const std::vector<bool> uses_null_justify =
        rows({"unknown", "table", "dumb", "epson_180dpi", "epson_60dpi", "epson_lx800", "hp500c",
              "hpgl", "hpljii", "hpdj", "hppj", "nec_cp6", "pbm", "starc", "vesa", "vgal"});
#ifdef TRELVIX_HAVE_CAIRO
    const std::vector<bool> uses_do_point = rows({"dxf", "hp500c", "hpgl", "hppj", "vesa", "vgal"});
#else
    // Without Cairo the png, svg and pdf rows keep the shared symbols of the unbuilt rows.
    const std::vector<bool> uses_do_point =
        rows({"dxf", "hp500c", "hpgl", "hppj", "vesa", "vgal", "png", "svg", "pdf"});
#endif
    const std::vector<bool> uses_line_and_point =
        rows({"epson_lx800", "gpic", "hpljii", "hpdj", "mf"});
    const std::vector<bool> uses_do_arrow =
        rows({"aifm", "dxf",    "epson_180dpi", "epson_60dpi", "epson_lx800", "hp500c",
              "hpgl", "hpljii", "hpdj",         "hppj",        "mif",         "nec_cp6",
              "pbm",  "pcl5",   "postscript",   "pslatex",     "starc",       "vesa",
              "vgal", "png",    "svg",          "pdf"});
    for (int i = 0; i < TERM_COUNT; i++) {
        const term_entry &t = term_tbl[i];
        const size_t k = size_t(i);
        // These three checks run one way: a listed row must have the shared entry, but an unlisted
        // row that has it too is not reported.
        if (uses_options_null[k]) { EXPECT_EQ(t.options, &options_null) << t.name; }
        if (uses_null_text_angle[k]) { EXPECT_EQ(t.text_angle, &null_text_angle) << t.name; }
        if (uses_null_justify[k]) { EXPECT_EQ(t.justify_text, &null_justify_text) << t.name; }
        // Point and arrow are compared both ways, so a row that gains or loses a shared routine
        // fails until the lists are updated. The bool() turns the vector<bool> proxy into a plain
        // value for the comparison.
        EXPECT_EQ(t.point == &do_point, bool(uses_do_point[k])) << t.name;
        EXPECT_EQ(t.point == &line_and_point, bool(uses_line_and_point[k])) << t.name;
        EXPECT_EQ(t.arrow == &do_arrow, bool(uses_do_arrow[k])) << t.name;
    }
    // Rows with dashed curves draw their symbols solid, colour rows in the curve's colour.
    EXPECT_EQ(term_tbl[index_of("aifm")].point, &AI_point);
    EXPECT_EQ(term_tbl[index_of("pcl5")].point, &HPGL2_point);
    EXPECT_EQ(term_tbl[index_of("mif")].point, &MIF_point);
    EXPECT_EQ(term_tbl[index_of("nec_cp6")].point, &NECpoint);
    for (const char *name : {"epson_180dpi", "epson_60dpi", "starc"})
        EXPECT_EQ(term_tbl[index_of(name)].point, &b_point) << name;
    for (int i : {0, 1}) {
        const term_entry &t = term_tbl[i];
        EXPECT_EQ(t.scale, &null_scale) << t.name;
        EXPECT_EQ(t.point, null_point) << t.name;
        EXPECT_EQ(t.arrow, null_arrow) << t.name;
    }
    // The scale entry of the picture dialects that size themselves is their own.
    EXPECT_NE(term_tbl[index_of("pslatex")].scale, &null_scale);
    EXPECT_EQ(term_tbl[index_of("postscript")].scale, &null_scale);
    EXPECT_EQ(term_tbl[index_of("dumb")].scale, &null_scale);
}

// Symbol size is half a tic in whole numbers: 10 / 2 = 5 across and 7 / 2 = 3 up. The two differ
// so that mixing up the directions would show. Closed shapes end with a dot at the centre, drawn
// as a move and a vector to the same place; -1 is that dot alone. Number 11 is the plus of 7
// followed by the cross of 3.
TEST_F(recording_term, point_symbols_follow_the_move_and_vector_recipes) {
    term_tbl[ROW].h_tic = 10;  // h = 5
    term_tbl[ROW].v_tic = 7;   // v = 3
    struct {
        int number;
        std::vector<call> expected;
    } cases[] = {
        {-1, {M(100, 200), V(100, 200)}},
        {0,
         {M(95, 200), V(100, 197), V(105, 200), V(100, 203), V(95, 200), M(100, 200), V(100, 200)}},
        {7, {M(95, 200), V(95, 200), V(105, 200), M(100, 197), V(100, 197), V(100, 203)}},
        {2,
         {M(95, 197), V(95, 197), V(105, 197), V(105, 203), V(95, 203), V(95, 197), M(100, 200),
          V(100, 200)}},
        {3, {M(95, 197), V(95, 197), V(105, 203), M(95, 203), V(95, 203), V(105, 197)}},
        // 4v/3 = 12/3 = 4, 2v/3 = 6/3 = 2, 4h/3 = 20/3 = 6.
        {4, {M(100, 204), V(94, 198), V(106, 198), V(100, 204), M(100, 200), V(100, 200)}},
        {11,
         {M(95, 200), V(95, 200), V(105, 200), M(100, 197), V(100, 197), V(100, 203), M(95, 197),
          V(95, 197), V(105, 203), M(95, 203), V(95, 203), V(105, 197)}},
    };
    for (const auto &c : cases) {
        calls.clear();
        do_point(100, 200, c.number);
        EXPECT_EQ(calls, c.expected) << "point " << c.number;
    }
}

// With half tics of 5 the lower left corner would be (2 - 5, 1 - 5) = (-3, -4). Coordinates are
// unsigned, so it must be held at 0 before the conversion. The opposite corner keeps its true
// place, (7, 6).
TEST_F(recording_term, points_near_the_edge_never_wrap_around) {
    term_tbl[ROW].h_tic = term_tbl[ROW].v_tic = 10;
    do_point(2, 1, 3);  // cross: corners at x-5, y-5 fall below zero
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], M(0, 0));
    EXPECT_EQ(calls[2], V(7, 6));
}

// The line type must be set before the first stroke, or the symbol would be drawn in the style of
// the preceding curve. Number -1 still gives just the dot.
TEST_F(recording_term, line_and_point_selects_the_first_line_type) {
    line_and_point(10, 10, -1);
    std::vector<call> expected = {{"L", 0, 0, ""}, M(10, 10), V(10, 10)};
    EXPECT_EQ(calls, expected);
}

// The head is one stroke: move to a barb, draw to the tip, then out to the other barb. With dx, dy
// from tip to start, the barbs lie at c * (dx + dy, dy - dx) and c * (dx - dy, dx + dy) from the
// tip. For the tip (30, 40) the first is 0.141421 * (-70, -10) = (-9.90, -1.41), giving (20.10,
// 38.59), cut to (20, 38). Sloping results are cut, not rounded, which is why 92.93 becomes 92.
TEST_F(recording_term, arrowheads) {
    term_tbl[ROW].h_tic = term_tbl[ROW].v_tic = 10;  // barb length 10
    struct {
        unsigned sx, sy, ex, ey;
        int head;
        std::vector<call> expected;
    } cases[] = {
        // Vertical: d = trunc(10 / 1.41421 + 0.5) = 7, negated when pointing up.
        {100, 100, 100, 200, 1, {M(100, 100), V(100, 200), M(107, 193), V(100, 200), V(93, 193)}},
        {100, 200, 100, 100, 1, {M(100, 200), V(100, 100), M(93, 107), V(100, 100), V(107, 107)}},
        // Zero length takes the vertical rule with d positive.
        {100, 100, 100, 100, 1, {M(100, 100), V(100, 100), M(93, 107), V(100, 100), V(107, 107)}},
        // Pointing right: c = 10 / sqrt(2 * 100^2) = 0.0707107.
        {0, 100, 100, 100, 1, {M(0, 100), V(100, 100), M(92, 107), V(100, 100), V(92, 92)}},
        // dx = -30, dy = -40, c = 10 / sqrt(5000) = 0.141421: barbs (20.10, 38.59), (31.41, 30.10).
        {0, 0, 30, 40, 1, {M(0, 0), V(30, 40), M(20, 38), V(30, 40), V(31, 30)}},
        {0, 0, 30, 40, 0, {M(0, 0), V(30, 40)}},
        // A barb below zero (exact -7.07) is clamped, not wrapped.
        {20, 0, 2, 0, 1, {M(20, 0), V(2, 0), M(9, 0), V(2, 0), V(9, 7)}},
    };
    for (const auto &c : cases) {
        calls.clear();
        do_arrow(c.sx, c.sy, c.ex, c.ey, c.head);
        EXPECT_EQ(calls, c.expected) << c.sx << "," << c.sy << " -> " << c.ex << "," << c.ey;
    }
}

// A driver that justifies and rotates gets the anchor point itself: all three justified texts
// start at x = 500, one character height of 20 apart. The digit string is placed by width instead:
// 20 characters of 10 are 200 wide, so it starts at 500 - 100 = 400.
TEST_F(recording_term, test_pattern_with_a_justifying_rotating_driver) {
    justify_answer = angle_answer = 1;
    test_term();
    // 1000 x 600: cx 500, cy 300, vc 20, hc 10, vt 8, ht 6.
    std::vector<call> texts = only("T");
    ASSERT_GE(texts.size(), 7u);
    // The ASSERT above guards this copy of the first seven texts; everything after them is a line
    // sample label.
    std::vector<call> fixed(texts.begin(), texts.begin() + 7);
    std::vector<call> expected = {
        {"T", 50, 540, "Terminal Test"},    {"T", 400, 300, "12345678901234567890"},
        {"T", 500, 420, "left justified"},  {"T", 500, 400, "centre+d text"},
        {"T", 500, 380, "right justified"}, {"T", 20, 300, "rotated ce+ntred text"},
        {"T", 512, 26, "test tics"},
    };
    EXPECT_EQ(fixed, expected);
    // Samples at x = 1000 - 40 - 24 = 936 from y = 580 while y > 20: 28 of them.
    std::vector<call> labels(texts.begin() + 7, texts.end());
    // From 580 down to 40 in steps of 20 gives 540 / 20 + 1 = 28 labels.
    ASSERT_EQ(labels.size(), 28u);
    EXPECT_EQ(labels.front(), (call{"T", 936, 580, "-1"}));
    EXPECT_EQ(labels.back(), (call{"T", 936, 40, "26"}));
    std::vector<call> points = only("P");
    // A label is one higher than its line type. The first sample, labelled -1, is border type -2
    // and gets no symbol; the next, at y = 560, draws symbol -1, and the last, labelled 26, draws
    // symbol 25.
    ASSERT_EQ(points.size(), 27u);  // none for the border type
    EXPECT_EQ(points.front(), (call{"P", 988, 560, "-1"}));
    EXPECT_EQ(points.back(), (call{"P", 988, 40, "25"}));
    // Eight arrows from (250, 150) with L = 30, M = 40; the fourth has no head.
    std::vector<call> arrows = only("R");
    std::vector<call> expected_arrows = {
        {"R", 250, 150, "280 150 1"}, {"R", 250, 150, "265 190 1"}, {"R", 250, 150, "250 190 1"},
        {"R", 250, 150, "235 190 0"}, {"R", 250, 150, "220 150 1"}, {"R", 250, 150, "220 110 1"},
        {"R", 250, 150, "250 110 1"}, {"R", 250, 150, "280 110 1"},
    };
    EXPECT_EQ(arrows, expected_arrows);
    // The picture is one graphics ... text pair; init had already run.
    EXPECT_EQ(calls.front().what, "G");
    EXPECT_EQ(calls.back().what, "X");
    EXPECT_TRUE(only("I").empty());
}

// All answers are zero, so the routine must shift the texts itself by character width. The centred
// text has 13 characters, 130 wide, and moves left by 65; the right-justified one has 15 and moves
// by 150. In place of rotated text comes a plain message.
TEST_F(recording_term, test_pattern_places_texts_itself_when_the_driver_cannot) {
    test_term();
    std::vector<call> texts = only("T");
    ASSERT_GE(texts.size(), 8u);
    EXPECT_EQ(texts[3], (call{"T", 500 - 65, 400, "centre+d text"}));
    EXPECT_EQ(texts[4], (call{"T", 500 - 150, 380, "right justified"}));
    EXPECT_EQ(texts[5], (call{"T", 20, 260, "Can't rotate text"}));
    // Labels end at x: "-1" is two characters of width 10.
    EXPECT_EQ(texts[7], (call{"T", 936 - 20, 580, "-1"}));
}

// Covers both sides of the scale answer. When the driver declines, the routine applies the
// factors: 1000 * 0.5 = 500 and 600 * 0.5 = 300 units, so the last positions are 499 and 299.
TEST_F(recording_term, test_pattern_scales_the_picture_unless_the_driver_did) {
    xsize = 0.5f;
    ysize = 0.5f;
    term_init = false;
    test_term();
    // Seven records: the border line type, five strokes around the frame and the first justify
    // request.
    std::vector<call> frame(calls.begin() + 2, calls.begin() + 9);  // after I, G
    std::vector<call> expected = {{"L", -2, 0, ""}, M(0, 0), V(499, 0),      V(499, 299),
                                  V(0, 299),        V(0, 0), {"J", 0, 0, ""}};
    EXPECT_EQ(calls[0].what, "I");
    EXPECT_TRUE(term_init);
    EXPECT_EQ(frame, expected);

    // The terminal is now initialised, so there is no init record and the indices shift by one: G,
    // line type, move, then the first vector at index 3. The driver claims to have scaled, so the
    // frame keeps its full width up to 999 although xsize is still 0.5.
    calls.clear();
    scale_answer = 1;
    test_term();
    EXPECT_EQ(calls[3], V(999, 0));
}

// 1000 * 0.0001 is 0.1, less than one unit wide. The refusal has to come before graphics is
// entered, otherwise a picture would be left open.
TEST_F(recording_term, a_picture_without_area_is_refused_before_it_starts) {
    xsize = 0.0001f;
    EXPECT_THROW(test_term(), command_abort);
    EXPECT_TRUE(only("G").empty());
}

TEST_F(recording_term, reset_always_clears_the_initialised_flag) {
    term_reset();
    EXPECT_FALSE(term_init);
}

namespace {
// Puts a command line where the commands read it: the text into input_line, cut to fit the buffer,
// its tokens counted and the cursor set. Token numbers start at 0, so cursor 2 stands just after
// "set terminal" or "set output".
void scan(const char *line, int cursor) {
    std::snprintf(input_line, sizeof input_line, "%s", line);
    num_tokens = scanner(input_line);
    c_token = cursor;
}
}  // namespace

// The old terminal must be reset while it is still selected, since the reset entry is taken from
// the current row. Here old and new row are the same, so the reset and the options call land in
// one list: two records, one of them Z. With the flag then clear, a later output change has
// nothing to reset.
TEST_F(recording_term, changing_terminal_or_output_resets_an_initialised_terminal_once) {
    scan("set terminal recorder", 2);
    set_terminal_cmd();  // reset of the old (initialised) row, then the new row's options
    EXPECT_EQ(only("ZO").size(), 2u);
    EXPECT_EQ(only("Z").size(), 1u);
    EXPECT_FALSE(term_init);
    EXPECT_EQ(term_options, "opt");

    calls.clear();
    scan("set output", 2);
    set_output_cmd();  // not initialised: no reset
    EXPECT_TRUE(only("Z").empty());
    // Marks the terminal as initialised again so that the same command now has something to reset.
    // Without a file name it selects standard output.
    term_init = true;
    set_output_cmd();
    EXPECT_EQ(only("Z").size(), 1u);
    EXPECT_FALSE(term_init);
    EXPECT_EQ(outfile, stdout);
    EXPECT_EQ(outstr, "STDOUT");
}

// The three lines fail in different ways: an unknown name, a number in place of a name and an
// ambiguous prefix. The lookup must succeed before anything is reset.
TEST_F(recording_term, a_failed_selection_changes_nothing) {
    // A reset here would make the next picture run init again: a second header, or a
    // binary reopen that truncates the pictures already written.
    for (const char *line : {"set terminal nosuch", "set terminal 3", "set terminal e"}) {
        scan(line, 2);
        EXPECT_THROW(set_terminal_cmd(), command_abort) << line;
        EXPECT_EQ(term, ROW) << line;
        EXPECT_TRUE(term_init) << line;
        EXPECT_TRUE(only("Z").empty()) << line;
    }
}

// The message goes to standard error, where it can't mix with picture data on standard output. It
// shows the full table name although only a prefix was typed. The fixture does not cover
// interactive, so the test restores it itself.
TEST_F(recording_term, interactive_selection_reports_name_and_options) {
    bool was_interactive = interactive;
    interactive = true;
    scan("set terminal reco", 2);
    testing::internal::CaptureStderr();
    set_terminal_cmd();
    std::string err = testing::internal::GetCapturedStderr();
    interactive = was_interactive;
    EXPECT_EQ(err, "Terminal type set to 'recorder'\nOptions are 'opt'\n");
}

// The flag is raised before the picture starts, so the routine stops with an exception when it
// looks at the flag. That skips its own return to text mode, which the recovery call then supplies
// exactly once; afterwards the flag is clear again.
TEST_F(recording_term, an_interrupt_during_the_test_pattern_ends_the_picture) {
    interrupt_pending = 1;
    try {
        test_term();
        ADD_FAILURE() << "the interrupt was not noticed";
    } catch (const command_abort &e) { EXPECT_TRUE(e.interrupted); }
    term_end_interrupted_picture();  // what the recovery point does next
    EXPECT_EQ(only("X").size(), 1u);
    EXPECT_EQ(interrupt_pending, 0);
}

// The single X comes from test_term itself. Recovery must check whether a picture is open, or each
// further call would send the driver another text-mode switch.
TEST_F(recording_term, an_interrupt_after_the_picture_has_ended_ends_nothing) {
    test_term();
    EXPECT_FALSE(term_picture_open());
    term_end_interrupted_picture();  // Ctrl-C at the prompt, twice
    term_end_interrupted_picture();
    EXPECT_EQ(only("X").size(), 1u);
}

// Follows one output through opening, binary reopening and closing. The 60-letter file name checks
// that long names are kept whole; outstr holds the name with its quotes.
TEST(set_output, files_are_named_whole_and_reopened_for_binary_data) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "trelvix_term_output_test";
    // Clears what an earlier, interrupted run may have left behind, so the size check sees only
    // this run's data.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string name = (dir / std::string(60, 'n')).string() + ".out";
    std::string line = "set output '" + name + "'";
    scan(line.c_str(), 2);
    int saved_term = term;
    // Row 0 is the do-nothing terminal, so a reset caused by changing the output sends no driver
    // data into the file.
    term = 0;
    set_output_cmd();
    EXPECT_EQ(outstr, "'" + name + "'");
    EXPECT_NE(outfile, stdout);
    reopen_binary();
    // Stops here if the output fell back to standard output, because the next line writes to it.
    ASSERT_NE(outfile, stdout);
    std::fputs("data", outfile);
    scan("set output", 2);
    // Closing flushes the buffered text, so the size can be read from disk. Four bytes means that
    // "data" arrived and nothing else did.
    set_output_cmd();  // closes the file
    EXPECT_EQ(fs::file_size(name), 4u);

    // A file that can no longer be reopened at all: the output falls back to standard
    // output instead of pointing at a closed stream.
    std::string gone = (dir / "sub" / "f.out").string();
    fs::create_directories(dir / "sub");
    line = "set output '" + gone + "'";
    scan(line.c_str(), 2);
    set_output_cmd();
    // Removes the folder as well as the file, so opening the path again can't simply create a new
    // file.
    fs::remove_all(dir / "sub");
    testing::internal::CaptureStderr();
    EXPECT_THROW(reopen_binary(), command_abort);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot reopen file with binary type; output unknown"), std::string::npos);
    EXPECT_EQ(outfile, stdout);
    EXPECT_EQ(outstr, "STDOUT");
    term = saved_term;
    fs::remove_all(dir);
}

// The new file must be opened before the old one is given up. Stream and name are both compared
// with copies taken beforehand, since they have to keep describing the same output.
TEST(set_output, an_unopenable_file_leaves_the_output_alone) {
    scan("set output '/nonexistent-dir/x'", 2);
    FILE *before = outfile;
    std::string name_before = outstr;
    testing::internal::CaptureStderr();
    EXPECT_THROW(set_output_cmd(), command_abort);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot open file; output not changed"), std::string::npos);
    EXPECT_EQ(outfile, before);
    EXPECT_EQ(outstr, name_before);
    // An unquoted word is not accepted as a file name and ends the command with the same
    // exception.
    scan("set output x", 2);
    EXPECT_THROW(set_output_cmd(), command_abort);
}
