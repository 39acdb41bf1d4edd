// The tpic driver, called directly on a temporary output file. Expected texts follow the
// line-type rule, the point table and the path rules, worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/util.h"
#include "driver_fixture.h"
#include "term/term.h"
#include "term/tpic.h"

namespace {

constexpr int TPIC_ROW = 27;

class TpicTest : public DriverTest {
protected:
    TpicTest() : DriverTest({{TPIC_ROW, "tpic"}}) {}
    void prepare() override {
        // Back to the defaults: the parser only replaces what is given and positive.
        options("40 6 0.1");
        t().init();
        t().scale(1, 1);
        t().graphics();
        output();
    }
    void finish() override { t().text(); }
    void parse_options() override { t().options(); }
    term_entry &t() { return term_tbl[TPIC_ROW]; }
};

TEST_F(TpicTest, OptionsReplaceOnlyPositiveValues) {
    EXPECT_EQ(options(""), "40 6 0.100000");
    EXPECT_EQ(options("0 10 0.2"), "40 10 0.200000");
    EXPECT_EQ(options("25.9"), "25 10 0.200000");
    EXPECT_EQ(options("-1 -1 -1"), "25 10 0.200000");
    EXPECT_EQ(options("25 10 0.200000"), "25 10 0.200000");  // its own text reads back
    EXPECT_EQ(c_token, num_tokens);
}

TEST_F(TpicTest, RefusedOptionsKeepTheOldSettings) {
    options("30 8 0.5");
    for (const char *bad : {"20000", "30 1e9", "30 8 1000", "30 8 1e-9"}) {
        EXPECT_THROW(options(bad), command_abort) << bad;
        EXPECT_EQ(term_options, "30 8 0.500000") << bad;
    }
    EXPECT_EQ(options(""), "30 8 0.500000");
}

TEST_F(TpicTest, HeaderAndPictureHeads) {
    options("40 6 0.1");
    t().init();
    EXPECT_EQ(output(), "% TRELVIX: LaTeX picture using tpic \\specials\n"
                        "%          with 30 point types and 39 line types\n"
                        "% Options: pointsize = 40, linewidth = 6, interval = 0.100000\n"
                        "% To change above options, say:\n"
                        "% set terminal tpic pointsize_value linewidth_value interval_value\n"
                        "% (pointsize and linewidth - integers in milli-inches.\n"
                        "%  interval - a float in inches.  If zero is specified, \n"
                        "%  the default value is chosen.)\n"
                        "\\setlength{\\unitlength}{0.001000in}%\n");
    EXPECT_EQ(t().scale(0.5, 1), 1);
    t().graphics();
    EXPECT_EQ(output(), "\\begin{picture}(2500,3000)(0,0)% \n"
                        "% \\begin{picture}(1624,3000)(876,0)% trim left margin\n"
                        "% \\begin{picture}(2285,3000)(0,0)% trim right margin\n"
                        "% \\begin{picture}(1409,3000)(876,0)% trim left & right margins\n"
                        "% \\begin{picture}(2500,2621)(0,0)% trim top margin\n"
                        "% \\begin{picture}(2500,2467)(0,533)% trim bottom margin\n"
                        "% \\begin{picture}(2500,2088)(0,533)% trim top & bottom margins\n"
                        "\\tenrm%\n");
}

// Pen kinds 1, 3, 5 times the width; type 7 is dashed at the interval, type 30 at three
// times it, type 9 dashed and dotted at half, type 3 dotted, -2 solid and thick.
// A path as the readers need it: one \put at the first point, the points as offsets from
// it with y downwards, and the drawing special inside the same \put.
std::string path(std::vector<std::pair<int, int>> pts, const std::string &ending) {
    std::string s =
        "\\put(" + std::to_string(pts[0].first) + "," + std::to_string(pts[0].second) + "){";
    for (auto [x, y] : pts)
        s += "\\special{pa " + std::to_string(x - pts[0].first) + " " +
             std::to_string(pts[0].second - y) + "}%\n";
    return s + ending + "}%\n";
}

TEST_F(TpicTest, LineTypesChoosePenAndStyle) {
    const struct {
        int type;
        const char *pen, *ending;
    } cases[] = {
        {7, "\\special{pn 18}", "\\special{da 0.100000}%\n"},
        {30, "\\special{pn 6}", "\\special{da 0.300000}%\n"},
        {3, "\\special{pn 6}", "\\special{dt 0.100000}%\n"},
        {-2, "\\special{pn 18}", "\\special{fp}%\n"},
        {-1, "\\special{pn 6}", "\\special{da 0.100000}%\n"},
        {41, "\\special{pn 30}", "\\special{fp}%\n"},  // 41 mod 39 = 2: five times the width
    };
    for (const auto &c : cases) {
        t().linetype(c.type);
        t().move(10, 20);
        t().vector(30, 40);
        t().move(0, 0);
        // (30, 40) is 20 right of and 20 above (10, 20).
        EXPECT_EQ(output(), c.pen +
                                std::string("\\put(10,20){\\special{pa 0 0}%\n"
                                            "\\special{pa 20 -20}%\n") +
                                c.ending + "}%\n")
            << c.type;
    }
    // Type 9: style ((9-3)/3) mod 4 + 1 = 3, the points written twice.
    t().linetype(9);
    t().move(1, 2);
    t().vector(3, 4);
    t().text();
    EXPECT_EQ(output(), "\\special{pn 6}\\put(1,2){\\special{pa 0 0}%\n\\special{pa 2 -2}%\n"
                        "\\special{da 0.100000}%\n\\special{pa 0 0}%\n\\special{pa 2 -2}%\n"
                        "\\special{dt 0.050000}%\n}%\n\\end{picture}\n");
    t().graphics();
    output();
}

TEST_F(TpicTest, HundredFirstPointStartsANewPath) {
    t().linetype(0);
    t().move(0, 0);
    for (unsigned i = 1; i <= 100; i++) t().vector(i, 0);
    t().move(0, 0);
    std::string out = output();
    std::vector<std::pair<int, int>> pts;
    for (int i = 0; i < 100; i++) pts.push_back({i, 0});
    std::string first = "\\special{pn 6}" + path(pts, "\\special{fp}%\n");
    std::string second = "\\special{pn 6}" + path({{99, 0}, {100, 0}}, "\\special{fp}%\n");
    EXPECT_EQ(out, first + second);
}

// Size kind 2 with point size 40: s = trunc(56.568) = 56.
TEST_F(TpicTest, PointShapes) {
    const struct {
        int n;
        const char *body;
    } cases[] = {
        {-1, "\\rule{.1pt}{.1pt}"},
        // d = trunc(1.4142 * 56) = 79
        {0, "\\special{pn 6}\\special{sh 0.000000}\\special{pa 0 79}\\special{pa -79 "
            "0}\\special{pa 0 -79}"
            "\\special{pa 79 0}\\special{pa 0 79}\\special{fp}%\n"},
        {1, "\\special{pn 18}\\special{pa 0 56}\\special{pa 0 -56}\\special{fp}%\n"
            "\\special{pa 56 0}\\special{pa -56 0}\\special{fp}%\n"},
        // h = trunc(56 / 1.6119) = 34, w = trunc(1.7321 * 34) = 58
        {14, "\\special{pn 6}\\special{sh 1.000000}\\special{pa 0 -68}\\special{pa -58 "
             "34}\\special{pa 58 34}"
             "\\special{pa 0 -68}\\special{fp}%\n"},
        {6, "\\special{pn 6}\\special{sh 0.000000}\\special{ar 0 0 40 40 0 7}"},
        {41, "\\special{pn 6}\\special{sh 1.000000}\\special{ar 0 0 80 80 0 7}"},  // 41 mod 30 = 11
        {24,
         "\\special{pn 6}\\special{sh 0.000000}\\special{ar 0 0 56 56 0 7}\\special{sh 1.000000}"
         "\\special{ar 0 0 28 28 0 7}"},
        // hexagon of trunc(56 / 1.2) = 46: h = 23, w = trunc(1.7321 * 23) = 39
        {28,
         "\\special{pn 6}\\special{sh 0.000000}\\special{ar 0 0 56 56 0 7}\\special{sh 1.000000}"
         "\\special{pa 0 46}\\special{pa -39 23}\\special{pa -39 -23}\\special{pa 0 "
         "-46}\\special{pa 39 -23}"
         "\\special{pa 39 23}\\special{pa 0 46}\\special{fp}%\n"},
    };
    for (const auto &c : cases) {
        t().point(100, 200, c.n);
        EXPECT_EQ(output(), std::string("\\put(100,200){") + c.body + "}%\n") << c.n;
    }
}

TEST_F(TpicTest, TextsEndThePathAndAreJustified) {
    t().linetype(0);
    t().move(1, 1);
    t().vector(2, 2);
    t().justify_text(2);
    t().put_text(5, 6, "r 50%");
    t().text_angle(1);
    t().justify_text(1);
    t().put_text(5, 6, "up");
    t().text_angle(0);
    t().justify_text(0);
    EXPECT_EQ(output(), "\\special{pn 6}" + path({{1, 1}, {2, 2}}, "\\special{fp}%\n") +
                            "\\put(5,6){\\makebox(0,0)[r]{r 50\\%}}\n"
                            "\\put(5,6){\\makebox(0,0)[l]{\\shortstack{up}}}\n");
}

// A slope LaTeX cannot draw: the shaft is a tpic path in the current type, never latex
// rules (whose dot box the tpic file does not declare).
TEST_F(TpicTest, ArrowShaftsAreTpicPaths) {
    t().linetype(0);
    t().arrow(100, 100, 200, 160, 1);
    EXPECT_EQ(output(), "\\special{pn 6}" + path({{100, 100}, {200, 160}}, "\\special{fp}%\n") +
                            "\\put(200,160){\\vector(3,2){0}}\n");
    t().arrow(100, 100, 300, 200, 0);
    EXPECT_EQ(output(), "\\put(100,100){\\line(2,1){200}}\n");
}

}  // namespace
