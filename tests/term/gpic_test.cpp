// The gpic driver, its options and its pic string filter, called directly on a temporary
// output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/util.h"
#include "driver_fixture.h"
#include "term/gpic.h"
#include "term/term.h"

namespace {

constexpr int GPIC_ROW = 10;

// The origin outlives a single parse, so an empty option text, which gives (0,0), is parsed in
// both hooks to keep one test's origin out of another.
class GpicTest : public DriverTest {
protected:
    GpicTest() : DriverTest({{GPIC_ROW, "gpic"}}) {}
    void prepare() override { options(""); }
    void finish() override { options(""); }
    void parse_options() override { GPIC_options(); }
    // Puts the driver inside an open picture at scale 1 with left-justified text. The closing
    // output() drops the page header, so later comparisons see drawing commands alone.
    void start() {
        GPIC_init();
        GPIC_justify_text(0);
        GPIC_scale(1.0, 1.0);
        GPIC_graphics();
        output();
    }
};

// Values count in pairs and the last complete pair wins: "1 2 3 4" gives (3,4), while a lone "1"
// leaves (0,0). Each value may be an expression, as 2*3 shows.
TEST_F(GpicTest, OriginNeedsBothValues) {
    struct {
        const char *in, *want;
    } cases[] = {
        {"", "Origin is at (0.000000,0.000000)"},
        {"1", "Origin is at (0.000000,0.000000)"},
        {"1 2", "Origin is at (1.000000,2.000000)"},
        {"1 2 3", "Origin is at (1.000000,2.000000)"},  // the third value is read and dropped
        {"1 2 3 4", "Origin is at (3.000000,4.000000)"},
        {"-0.5 2*3", "Origin is at (-0.500000,6.000000)"},
        // The option text reads back.
        {"Origin is at (1.000000,2.000000)", "Origin is at (1.000000,2.000000)"},
        {"Origin is at (-1.5,2.25)", "Origin is at (-1.500000,2.250000)"},
    };
    for (const auto &c : cases) EXPECT_EQ(options(c.in), c.want) << c.in;
    options("1 2.5");
    GPIC_scale(1.0, 1.0);
    // The origin reaches the file as the pic variables x and y. Drawing commands are written
    // relative to them, so it shifts the whole picture.
    GPIC_graphics();
    EXPECT_EQ(output(), ".PS 5.000000 3.000000\nx=1.000000; y=2.500000\n");
}

TEST_F(GpicTest, RefusedOptionsKeepTheOldOrigin) {
    options("1 2");
    const char *bad[] = {
        "1 1/0", "1e300*1e300 1", "2000000 0", "Origin is at (1 2)", "Origin is at 1,2", "1 )"};
    // Some of these fail only after a valid first number, so the check on term_options also
    // catches a parser that stores its result too early.
    for (const char *b : bad) {
        EXPECT_THROW(options(b), command_abort) << b;
        EXPECT_EQ(term_options, "Origin is at (1.000000,2.000000)") << b;
    }
    start();
    EXPECT_EQ(options("1 2"), "Origin is at (1.000000,2.000000)");
}

// 300 driver units make 1.0 in the output, so (300,600) is written as x+1, y+2.
TEST_F(GpicTest, LinesContinueUntilAMoveArrowTextOrAngle) {
    start();
    GPIC_linetype(-2);
    GPIC_move(300, 600);
    GPIC_vector(600, 600);
    GPIC_linetype(2);  // does not end the line
    // A second vector extends the same statement: a backslash ends the previous line and "then to"
    // starts the next.
    GPIC_vector(600, 0);
    GPIC_text_angle(0);
    EXPECT_EQ(output(),
              "move to (x+1.000000,y+2.000000)\nline thickness 1.0 to (x+2.000000,y+2.000000) \\\n"
              "   then to (x+2.000000,y+0.000000); reset linewid\n");
    GPIC_linetype(6);  // wraps onto "dashed 0.05"
    GPIC_move(0, 0);
    GPIC_vector(3, 0);
    // The arrow must close the open line first, hence "; reset linewid" ahead of "arrowhead".
    GPIC_arrow(0, 0, 150, 300, 1);
    GPIC_arrow(0, 0, 150, 300, 0);
    EXPECT_EQ(output(), "move to (x+0.000000,y+0.000000)\nline dashed 0.05 to "
                        "(x+0.010000,y+0.000000); reset linewid\n"
                        "arrowhead=7; arrow from x+0.000000,y+0.000000 to x+0.500000,y+1.000000\n"
                        "line from x+0.000000,y+0.000000 to x+0.500000,y+1.000000\n");
    // A vector with no line open begins one at the pen instead of a bare continuation.
    GPIC_linetype(-1);
    // The last arrow left the pen at its end (150,300), so the new line starts at x+0.5, y+1.0.
    GPIC_vector(300, 0);
    GPIC_text();
    EXPECT_EQ(
        output(),
        "move to (x+0.500000,y+1.000000)\nline  to (x+1.000000,y+0.000000); reset linewid\n.PE\n");
}

TEST_F(GpicTest, TextsJustifyButDoNotTurn) {
    start();
    EXPECT_EQ(GPIC_text_angle(1), 0);
    const char *modes[] = {"ljust ", " ", "rjust "};
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(GPIC_justify_text(j), 1);
        GPIC_put_text(30, 60, "t");
        EXPECT_EQ(output(), std::string("\"t\" ") + modes[j] + "at x+0.100000,y+0.200000\n");
    }
    // A move alone already opens a line, which the text has to close before its label.
    // Justification is still "rjust" from the loop's last pass.
    GPIC_move(0, 0);
    GPIC_put_text(0, 0, "a\"b");
    EXPECT_EQ(output(), "move to (x+0.000000,y+0.000000)\n; reset linewid\n\"a\\(dqb\" rjust at "
                        "x+0.000000,y+0.000000\n");
}

// Control bytes become one blank each, and a character outside Latin-1 or a malformed byte becomes
// one "?". A leading ".PE" may stay because put_text writes a quote before it.
TEST(GpicSafeText, NothingEndsTheStringOrReachesTroff) {
    struct {
        const char *in, *want;
    } cases[] = {
        {"plain 1.5 'x' .PE", "plain 1.5 'x' .PE"},
        {"say \"hi\"", "say \\(dqhi\\(dq"},
        {"\\X'ps: quit' \\fB \\", "\\(rsX'ps: quit' \\(rsfB \\(rs"},
        {"a\nb\r\tc\x7f", "a b  c "},
        {"caf\xc3\xa9 \xc2\xa0\xc2\xad\xc3\xbf", "caf\\[u00E9]  -\\[u00FF]"},
        {"\xe4\xb8\x80 \xff \xc3", "? ? ?"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(gpic_safe_text(c.in), c.want) << c.in;
}

}  // namespace
