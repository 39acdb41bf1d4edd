// The latex, emtex and eepic drivers, called directly on a temporary output file. Expected
// texts are worked out from the drawing rules by hand (noted beside each case).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "driver_fixture.h"
#include "term/latex.h"
#include "term/term.h"
#include "term/texlabel.h"

namespace {

constexpr int EEPIC_ROW = 5, EMTEX_ROW = 6, LATEX_ROW = 16;

class LatexTest : public DriverTest {
protected:
    LatexTest() : DriverTest({{LATEX_ROW, "latex"}, {EMTEX_ROW, "emtex"}, {EEPIC_ROW, "eepic"}}) {}
    void prepare() override { options("default"); }
    // Starts a picture on the row: init, scale 1, graphics; the output so far is dropped.
    void start(int r) {
        term = r;
        term_tbl[r].init();
        term_tbl[r].scale(1.0, 1.0);
        term_tbl[r].graphics();
        output();
    }
    term_entry &t() { return term_tbl[term]; }
};

TEST_F(LatexTest, OptionsNameFontAndSizeAndReadTheirOwnTextBack) {
    EXPECT_EQ(options("courier 12"), "courier 12 point");
    EXPECT_EQ(t().v_char, 12u);
    EXPECT_EQ(t().h_char, 12u);
    // The written form is accepted again, with nothing left over.
    EXPECT_EQ(options("courier 12 point"), "courier 12 point");
    EXPECT_EQ(c_token, num_tokens);
    EXPECT_EQ(options("r"), "roman 12 point");
    EXPECT_EQ(options("14.9"), "roman 14 point");
    EXPECT_EQ(options("c -3"), "courier 14 point");  // non-positive size ignored
    EXPECT_EQ(t().v_char, 14u);
    EXPECT_EQ(options("default"), "roman 10 point");
    EXPECT_EQ(t().v_char, 45u);
    EXPECT_EQ(t().h_char, 22u);
}

TEST_F(LatexTest, RefusedSizeKeepsTheOldOptions) {
    options("courier 12");
    EXPECT_THROW(options("roman 5000"), command_abort);
    EXPECT_EQ(term_options, "courier 12 point");
    EXPECT_EQ(options(""), "courier 12 point");
    EXPECT_EQ(t().v_char, 12u);
}

TEST_F(LatexTest, InitAndPictureFrame) {
    options("courier 11");
    term = LATEX_ROW;
    t().init();
    std::string pre = output();
    EXPECT_EQ(pre.rfind("% TRELVIX: LaTeX picture\n\\setlength{\\unitlength}{0.240900pt}\n"
                        "\\ifx\\plotpoint\\undefined\\newsavebox{\\plotpoint}\\fi\n",
                        0),
              0u);
    // Line type -1 writes its dot box once, in the preamble.
    EXPECT_NE(pre.find("\\sbox{\\plotpoint}{\\rule[-0.500pt]{1.000pt}{1.000pt}}%\n"),
              std::string::npos);
    EXPECT_EQ(t().scale(0.5, 2.0), 1);
    EXPECT_EQ(t().xmax, 750u);
    EXPECT_EQ(t().ymax, 1800u);
    t().graphics();
    // init forgot the thickness, so the first line type in the picture writes its box again.
    t().linetype(-2);
    t().text();
    EXPECT_EQ(output(),
              "\\begin{picture}(750,1800)(0,0)\n\\font\\trelvix=cmtt10 at 11pt\n\\trelvix\n"
              "\\sbox{\\plotpoint}{\\rule[-0.500pt]{1.000pt}{1.000pt}}%\n\\end{picture}\n");
    // Sizes TeX could not hold are clamped.
    t().scale(1e12, 1e-12);
    EXPECT_EQ(t().xmax, 65535u);
    EXPECT_EQ(t().ymax, 0u);
}

// Vertical pieces of one polyline merge; after a move they stay apart. 100 units are
// 24.09pt; the thickness of type 0 is 1pt, raised by half of it.
TEST_F(LatexTest, StraightRulesMergeAlongAPolylineOnly) {
    start(LATEX_ROW);
    t().linetype(0);
    output();  // its dot box
    t().move(100, 100);
    t().vector(100, 200);
    t().vector(100, 300);
    t().move(100, 300);
    t().vector(100, 400);
    t().text();
    EXPECT_EQ(output(), "\\put(100.0,100.0){\\rule[-0.500pt]{1.000pt}{48.180pt}}\n"
                        "\\put(100.0,300.0){\\rule[-0.500pt]{1.000pt}{24.090pt}}\n"
                        "\\end{picture}\n");
}

// Horizontal pieces merge like vertical ones; a piece that turns back or turns a corner
// closes the pending rule and starts its own (a negative height starts at its lower end).
TEST_F(LatexTest, PendingRuleMergesOnlyStraightOnInOneDirection) {
    const struct {
        unsigned pts[3][2];
        const char *out;
    } cases[] = {
        {{{100, 100}, {200, 100}, {300, 100}},
         "\\put(100.0,100.0){\\rule[-0.500pt]{48.180pt}{1.000pt}}\n"},
        {{{100, 100}, {100, 200}, {100, 150}},
         "\\put(100.0,100.0){\\rule[-0.500pt]{1.000pt}{24.090pt}}\n"
         "\\put(100.0,150.0){\\rule[-0.500pt]{1.000pt}{12.045pt}}\n"},
        {{{100, 100}, {200, 100}, {200, 200}},
         "\\put(100.0,100.0){\\rule[-0.500pt]{24.090pt}{1.000pt}}\n"
         "\\put(200.0,100.0){\\rule[-0.500pt]{1.000pt}{24.090pt}}\n"},
    };
    for (const auto &c : cases) {
        start(LATEX_ROW);
        t().linetype(0);
        output();  // its dot box
        t().move(c.pts[0][0], c.pts[0][1]);
        t().vector(c.pts[1][0], c.pts[1][1]);
        t().vector(c.pts[2][0], c.pts[2][1]);
        t().text();
        EXPECT_EQ(output(), std::string(c.out) + "\\end{picture}\n") << c.out;
    }
}

TEST_F(LatexTest, ShortOrReversedHorizontalRules) {
    start(LATEX_ROW);
    t().linetype(0);
    output();  // its dot box
    t().move(100, 100);
    t().vector(102, 100);  // shorter than 1pt = 4.15 units: a dot
    t().move(300, 50);
    t().vector(200, 50);  // drawn leftwards: the rule starts at 200
    t().text();
    EXPECT_EQ(output(), "\\put(100.0,100.0){\\usebox{\\plotpoint}}\n"
                        "\\put(200.0,50.0){\\rule[-0.500pt]{24.090pt}{1.000pt}}\n"
                        "\\end{picture}\n");
}

// (0,0) to (100,10) with ds = 1/0.2409: s = 0.1, run r = 10.25 ds (10.25pt), h0 = ds,
// e = 10 - ds = 5.849, n = trunc(2e + 0.5) = 12, stepy = e/12 = 0.4874, stepx = (100 - r)/11
// = 5.2228, y0 = -(0.4874 - ds)/2 = 1.832; caps at y -ds/2, displaced by (100 - r/2, 10).
TEST_F(LatexTest, SlopedLineIsAStaircaseWithEndCaps) {
    start(LATEX_ROW);
    t().linetype(0);
    output();  // its dot box
    t().move(0, 0);
    t().vector(100, 10);
    EXPECT_EQ(output(), "\\multiput(0.00,1.83)(5.223,0.487){12}{\\rule{10.250pt}{0.117pt}}\n"
                        "\\multiput(0.00,-2.08)(78.726,10.000){2}{\\rule{5.125pt}{1.000pt}}\n");
}

// The other directions and the single-run case, worked out from the same rules in single
// precision. Steep lines mirror the shallow one above (runs along y, steps in x); a line
// shorter than one run is a single rule; leftward lines start their first run r back.
TEST_F(LatexTest, StaircasesInEveryDirection) {
    const struct {
        unsigned x1, y1, x2, y2;
        const char *out;
    } cases[] = {
        // s = 10: r = 10.25 ds, e = 10 - ds, n = 12, stepx = e/12, stepy = (100 - r)/11.
        {0, 0, 10, 100,
         "\\multiput(1.83,0.00)(0.487,5.223){12}{\\rule{0.117pt}{10.250pt}}\n"
         "\\multiput(-2.08,0.00)(10.000,78.726){2}{\\rule{1.000pt}{5.125pt}}\n"},
        // r = 8.25 ds exceeds dx = 8: one rule of length 8 at y (1 - ds)/2; caps 4 apart.
        {0, 0, 8, 1,
         "\\put(0,-1.58){\\rule{1.927pt}{1.000pt}}\n"
         "\\multiput(0.00,-2.08)(4.000,1.000){2}{\\rule{0.964pt}{1.000pt}}\n"},
        {0, 0, 1, 8,
         "\\put(-1.58,0){\\rule{1.000pt}{1.927pt}}\n"
         "\\multiput(-2.08,0.00)(1.000,4.000){2}{\\rule{1.000pt}{0.964pt}}\n"},
        // Drawn backwards: x0 = 100 - r, y0 = 10 - (|stepy| + ds)/2; the caps start r/2 back.
        {100, 10, 0, 0,
         "\\multiput(57.45,7.68)(-5.223,-0.487){12}{\\rule{10.250pt}{0.117pt}}\n"
         "\\multiput(78.73,7.92)(-78.726,-10.000){2}{\\rule{5.125pt}{1.000pt}}\n"},
        {10, 100, 0, 0,
         "\\multiput(7.68,57.45)(-0.487,-5.223){12}{\\rule{0.117pt}{10.250pt}}\n"
         "\\multiput(7.92,78.73)(-10.000,-78.726){2}{\\rule{1.000pt}{5.125pt}}\n"},
        // Slope -1 is still the shallow case: r = 1.25 ds, e = -(100 - ds), n = 192.
        {50, 150, 150, 50,
         "\\multiput(50.00,147.67)(0.496,-0.499){192}{\\rule{1.250pt}{0.120pt}}\n"
         "\\multiput(50.00,147.92)(97.406,-100.000){2}{\\rule{0.625pt}{1.000pt}}\n"},
    };
    start(LATEX_ROW);
    t().linetype(0);
    output();  // its dot box
    for (const auto &c : cases) {
        t().move(c.x1, c.y1);
        t().vector(c.x2, c.y2);
        EXPECT_EQ(output(), c.out) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // A staircase leaves the pen moved: the next vertical piece starts its own rule.
    t().move(0, 0);
    t().vector(10, 100);
    t().vector(10, 200);
    t().text();
    std::string out = output();
    EXPECT_NE(out.find("\\put(10.0,100.0){\\rule[-0.500pt]{1.000pt}{24.090pt}}\n"),
              std::string::npos)
        << out;
}

// Type 3 spaces dots 3pt = 12.4533 units apart. The first segment has dots at 0 and 12.45
// and leaves 0.606 of a spacing; the second continues the same spacing at 24.91 and 37.36.
TEST_F(LatexTest, DottedPolylineKeepsItsSpacingAcrossJoints) {
    start(LATEX_ROW);
    t().linetype(3);
    output();
    t().move(0, 0);
    t().vector(20, 0);
    t().vector(40, 0);
    t().text();
    EXPECT_EQ(output(), "\\multiput(0.00,0.00)(12.453,0.000){2}{\\usebox{\\plotpoint}}\n"
                        "\\multiput(24.91,0.00)(12.453,0.000){2}{\\usebox{\\plotpoint}}\n"
                        "\\put(40,0){\\usebox{\\plotpoint}}\n"  // the owed dot at the end
                        "\\end{picture}\n");
}

// Spacing 12.4533: a segment of 5 holds one dot (a \put) and carries 5/12.4533 = 0.4015; one
// of 3 holds none and carries 0.6424; the next dot falls 4.4533 into the segment from 8, at
// 12.45 again. A vertical run steps along y only.
TEST_F(LatexTest, DottedLinesCarryTheirSpacingThroughShortSegments) {
    start(LATEX_ROW);
    t().linetype(3);
    output();
    t().move(0, 0);
    t().vector(5, 0);
    EXPECT_EQ(output(), "\\put(0.00,0.00){\\usebox{\\plotpoint}}\n");
    t().vector(8, 0);
    std::string none = output();
    EXPECT_NE(none.find("){0}{\\usebox{\\plotpoint}}\n"), std::string::npos) << none;
    t().vector(20, 0);
    EXPECT_EQ(output(), "\\put(12.45,0.00){\\usebox{\\plotpoint}}\n");
    t().move(0, 0);  // pays the owed dot at the end of the line
    EXPECT_EQ(output(), "\\put(20,0){\\usebox{\\plotpoint}}\n");
    t().vector(0, 30);
    t().text();
    EXPECT_EQ(output(), "\\multiput(0.00,0.00)(0.000,12.453){3}{\\usebox{\\plotpoint}}\n"
                        "\\put(0,30){\\usebox{\\plotpoint}}\n"
                        "\\end{picture}\n");
}

TEST_F(LatexTest, ArrowsTakeLatexSlopesOrAStaircaseWithAHead) {
    start(LATEX_ROW);
    struct arrow_case {
        unsigned sx, sy, ex, ey;
        int head;
        const char *begins;  // first line written
        const char *ends;    // last line written
    };
    const arrow_case cases[] = {
        {100, 100, 300, 200, 1, "\\put(100,100){\\vector(2,1){200}}\n", nullptr},
        {300, 200, 100, 100, 0, "\\put(300,200){\\line(-2,-1){200}}\n", nullptr},
        {50, 80, 50, 20, 1, "\\put(50,80){\\vector(0,-1){60}}\n", nullptr},
        {50, 20, 90, 20, 1, "\\put(50,20){\\vector(1,0){40}}\n", nullptr},
        // Slope 0.6 is nearest to 2/3: the shaft is ruled; a head of no length would be
        // buried under its 1 pt rules, so the head's vector ends at the tip and reaches back
        // ceil(20 / |(3,2)|) = 6 steps of (3, 2).
        {100, 100, 200, 160, 1, nullptr, "\\put(182,148){\\vector(3,2){18}}\n"},
        {200, 160, 100, 100, 1, nullptr, "\\put(118,112){\\vector(-3,-2){18}}\n"},
    };
    for (const arrow_case &c : cases) {
        t().arrow(c.sx, c.sy, c.ex, c.ey, c.head);
        std::string out = output();
        if (c.begins) { EXPECT_EQ(out, c.begins); }
        if (c.ends) {
            EXPECT_NE(out.find("\\multiput("), std::string::npos) << out;
            ASSERT_GE(out.size(), std::string(c.ends).size());
            EXPECT_EQ(out.substr(out.size() - std::string(c.ends).size()), c.ends) << out;
        }
    }
}

TEST_F(LatexTest, TextsAreJustifiedAndStackedOnLineBreaks) {
    start(LATEX_ROW);
    t().justify_text(0);
    t().put_text(10, 20, "left");
    t().justify_text(1);
    t().put_text(10, 20, "");  // nothing
    t().put_text(10, 20, "a\\\\b");
    t().justify_text(2);
    t().put_text(10, 20, "$x^2$");
    // Text that cannot be turned starts at its place, whatever its justification.
    EXPECT_EQ(t().text_angle(1), 1);
    t().justify_text(1);
    t().put_text(10, 20, "up");
    t().justify_text(2);
    t().put_text(10, 20, "up");
    t().text_angle(0);
    EXPECT_EQ(output(), "\\put(10,20){\\makebox(0,0)[l]{left}}\n"
                        "\\put(10,20){\\makebox(0,0){\\shortstack{a\\\\b}}}\n"
                        "\\put(10,20){\\makebox(0,0)[r]{$x^2$}}\n"
                        "\\put(10,20){\\makebox(0,0)[l]{up}}\n"
                        "\\put(10,20){\\makebox(0,0)[lt]{up}}\n");
}

TEST_F(LatexTest, PointsAreSymbolsModuloTwelve) {
    start(LATEX_ROW);
    t().point(5, 6, -1);
    t().point(5, 6, 13);
    t().point(5, 6, 11);
    EXPECT_EQ(output(), "\\put(5,6){\\rule{1pt}{1pt}}\n\\put(5,6){\\makebox(0,0){$+$}}\n\\put(5,6){"
                        "\\circle*{24}}\n");
}

// Markup passes; only what could never sit inside the label's braces is changed.
TEST(LatexLabel, MarkupPassesAndBreakingTextIsNeutralised) {
    const struct {
        const char *in, *out;
    } cases[] = {
        {"$\\alpha^2_{ij}$ \\textbf{bold}", "$\\alpha^2_{ij}$ \\textbf{bold}"},
        {"a\\\\b \\% \\{ \\}", "a\\\\b \\% \\{ \\}"},
        {"50%", "50\\%"},
        {"a}b}", "a\\}b\\}"},
        {"{open {x}", "{open {x}}"},
        {"C:\\", "C:\\textbackslash{}"},
        {"item #1", "item \\#1"},
        {"a\nb\tc\x7f", "a b c "},
        {"x\\\n", "x\\ "},
        {"$x^^M$", "$x^{}{}^M$"},
    };
    for (const auto &c : cases) EXPECT_EQ(latex_label_text(c.in), c.out) << c.in;
}

TEST_F(LatexTest, EmtexDrawsWithSpecialsAndNamesItsWidth) {
    term = LATEX_ROW;
    t().linetype(0);  // whatever thickness was left, init writes its own width
    output();
    term = EMTEX_ROW;
    t().init();
    std::string pre = output();
    EXPECT_EQ(pre.rfind("% TRELVIX: LaTeX picture with emtex specials\n", 0), 0u);
    EXPECT_NE(pre.find("\\special{em:linewidth 1.0pt}%\n"), std::string::npos);
    t().scale(1, 1);
    t().graphics();
    output();
    t().linetype(1);
    t().move(10, 10);
    t().vector(20, 30);
    t().vector(20, 30);  // zero length: no lineto
    t().vector(40, 30);
    t().text();
    EXPECT_EQ(output(), "\\sbox{\\plotpoint}{\\rule[-0.175pt]{0.350pt}{0.350pt}}%\n"
                        "\\special{em:linewidth 0.3pt}%\n"
                        "\\put(10,10){\\special{em:moveto}}\n"
                        "\\put(20,30){\\special{em:lineto}}\n"
                        "\\put(40,30){\\special{em:lineto}}\n"
                        "\\end{picture}\n");
    t().reset();
}

TEST_F(LatexTest, EepicSplitsLongPathsAtFiftyPoints) {
    term = EEPIC_ROW;
    t().init();
    std::string pre = output();
    EXPECT_EQ(
        pre.rfind(
            "% TRELVIX: LaTeX picture using EEPIC macros\n\\setlength{\\unitlength}{0.240900pt}\n",
            0),
        0u);
    t().scale(1, 1);
    t().graphics();
    EXPECT_EQ(output(), "\\begin{picture}(1500,900)(0,0)\n\\tenrm\n");
    t().linetype(4);  // 4 mod 3 = 1
    t().move(0, 0);
    for (unsigned i = 1; i < 120; i++) t().vector(i, 2 * i);
    t().text();
    std::string out = output();
    // 120 points: 50 in the first path, then 50 and 22, each starting where the previous ended.
    std::string expect;
    unsigned i = 0;
    for (unsigned count : {50u, 50u, 22u}) {
        expect += "\\thicklines \\path";
        for (unsigned k = 0; k < count; k++, i++)
            expect += "(" + std::to_string(i) + "," + std::to_string(2 * i) + ")";
        i--;
        expect += "\n";
    }
    EXPECT_EQ(out, expect + "\\end{picture}\n");
}

TEST_F(LatexTest, EepicTextsPointsAndArrowsCloseTheOpenPath) {
    term = EEPIC_ROW;
    t().init();
    t().scale(1, 1);
    t().graphics();
    output();
    t().linetype(-1);
    t().move(1, 2);
    t().vector(3, 4);
    t().put_text(5, 6, "t");
    t().move(1, 2);
    t().vector(3, 4);
    t().arrow(0, 0, 10, 0, 1);
    t().point(7, 8, 0);
    t().text_angle(1);
    t().justify_text(2);
    t().put_text(5, 6, "v");
    EXPECT_EQ(output(), "\\thinlines \\drawline[-50](1,2)(3,4)\n"
                        "\\put(5,6){\\makebox(0,0)[l]{t}}\n"
                        "\\thinlines \\drawline[-50](1,2)(3,4)\n"
                        "\\put(0,0){\\vector(1,0){10}}\n"
                        "\\put(7,8){\\raisebox{-1.2pt}{\\makebox(0,0){$\\Diamond$}}}\n"
                        "\\put(5,6){\\makebox(0,0)[lt]{\\shortstack{v}}}\n");
    t().text_angle(0);
    t().justify_text(0);
}

}  // namespace
