// Unit checks of the 2D plotting helpers whose rules are easy to get subtly wrong: tic steps,
// border crossings, read-format checking and the point store.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "expr/scanner.h"
#include "plot2d/datafile.h"
#include "plot2d/graphics.h"
#include "plot2d/plot.h"
#include "term/term.h"

namespace {

// Checks the plotting helpers in two ways: directly, with small inputs whose answers can be worked
// by hand, and through whole plot commands drawn on a fake terminal. Much of the input travels
// through globals such as the frame limits, the autoscale flags and the token cursor, so the
// fixtures set these before the call and saved_settings puts many of them back. Command tests go
// through scan, which fills input_line and the token count; get_data or plotrequest then reads on
// from c_token. What a plot draws is judged from the lists that the terminal callbacks append to.
TEST(MakeTics, StepsFollowThePowerOfTheRange) {
    struct {
        double lo, hi, step;
    } cases[] = {
        {0, 10, 2},   {0, 100, 20},     {0, 3, 0.5}, {0, 6, 1},
        {-1, 1, 0.2}, {0, 0.04, 0.005},  // l = -1.398: n = -2, v = 10^0.602 = 4 -> 0.5e-2
        {10, -10, 5},  // reversed range: |range| = 20, v = 2 (or just above) -> 0.2 or 0.5
    };
    for (auto &c : cases) {
        double got = make_tics(c.lo, c.hi, false, 10);
        // Picks out the reversed case, which has its power-of-ten fraction right on the limit
        // between two steps; rounding in the logarithm decides which one comes out, so both are
        // accepted.
        if (c.lo == 10) {
            EXPECT_TRUE(std::fabs(got - 2) < 1e-12 || std::fabs(got - 5) < 1e-12) << got;
        } else {
            // The tolerance is relative because the expected steps run from 0.005 to 20.
            EXPECT_NEAR(got, c.step, 1e-12 * c.step) << c.lo << ":" << c.hi;
        }
    }
    // A range of exactly 0.01: l = -2 gives n = -3, f = 1, v = 10 -> 1e-3.
    EXPECT_NEAR(make_tics(0, 0.01, false, 10), 0.001, 1e-15);
    // Log axis: six decades -> 10^0 = 1 decade per tic; a step below 1 becomes 1.
    EXPECT_EQ(make_tics(0, 6, true, 10), 1);
    EXPECT_EQ(make_tics(0, 0.5, true, 10), 1);
    // Limits on a log axis are already exponents: 0 to 20 in base 2 means 1 to 2^20, with a tic at
    // every second power.
    EXPECT_EQ(make_tics(0, 20, true, 2), 2);
}

TEST(DblRaise, PositiveAndNegativePowers) {
    EXPECT_EQ(dbl_raise(10, 0), 1);
    EXPECT_EQ(dbl_raise(10, 3), 1000);
    EXPECT_DOUBLE_EQ(dbl_raise(2, -3), 0.125);
}

// The crossing functions read the frame from globals, so it is set to [0:10] by [0:10] before each
// test. A segment is passed as an array and the index of its later end: index 1 means the line
// from point 0 to point 1.
class EdgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        x_min = 0;
        x_max = 10;
        y_min = 0;
        y_max = 10;
    }
    // The state is given by hand and not worked out from the coordinates, which lets a test pair a
    // state with a position that disagrees with it.
    static plot_point pt(float x, float y, int state) {
        plot_point p;
        p.x = x;
        p.y = y;
        p.state = state;
        return p;
    }
};

TEST_F(EdgeTest, LeavingThroughTheTop) {
    plot_point pts[2] = {pt(5, 5, in_range), pt(7, 15, out_of_range)};
    double ex, ey;
    ASSERT_TRUE(edge_intersect(pts, 1, &ex, &ey));
    EXPECT_DOUBLE_EQ(ey, 10);
    // y climbs from 5 to 15 and meets 10 halfway, so x is 5 + 0.5 * 2 = 6.
    EXPECT_DOUBLE_EQ(ex, 6);
}

TEST_F(EdgeTest, HorizontalAndVerticalSegments) {
    plot_point h[2] = {pt(-5, 3, out_of_range), pt(4, 3, in_range)};
    double ex, ey;
    ASSERT_TRUE(edge_intersect(h, 1, &ex, &ey));
    EXPECT_EQ(ex, 0);
    EXPECT_EQ(ey, 3);
    // With both x equal there is no slope to divide by; the shared x must come back unchanged.
    plot_point v[2] = {pt(2, 4, in_range), pt(2, -8, out_of_range)};
    ASSERT_TRUE(edge_intersect(v, 1, &ex, &ey));
    EXPECT_EQ(ex, 2);
    EXPECT_EQ(ey, 0);
}

TEST_F(EdgeTest, InRangeEndOnTheBorderIsTheCrossing) {
    // The in-range end lies exactly on the bottom border: the crossing is that end itself.
    plot_point pts[2] = {pt(2, -2, out_of_range), pt(3, 0, in_range)};
    double ex, ey;
    ASSERT_TRUE(edge_intersect(pts, 1, &ex, &ey));
    EXPECT_DOUBLE_EQ(ex, 3);
    EXPECT_DOUBLE_EQ(ey, 0);
}

TEST_F(EdgeTest, InRangeEndRoundedJustOutsideStillGivesACrossing) {
    // Classified in range in double precision, stored just below the frame in float.
    plot_point pts[2] = {pt(5, -1e-7f, in_range), pt(6, -5, out_of_range)};
    double ex, ey;
    // By its stored coordinates this segment lies wholly below the frame, so the crossing has to
    // follow from the in_range state, with y brought back onto the border.
    ASSERT_TRUE(edge_intersect(pts, 1, &ex, &ey));
    EXPECT_DOUBLE_EQ(ex, 5);
    EXPECT_DOUBLE_EQ(ey, 0);
}

TEST_F(EdgeTest, TwoOutsidePointsCrossingThePlot) {
    plot_point pts[2] = {pt(-5, 5, out_of_range), pt(15, 5, out_of_range)};
    double lx[2], ly[2];
    ASSERT_TRUE(two_edge_intersect(pts, 1, lx, ly));
    // The crossings come in the direction of travel: the left side first, since the segment starts
    // at x = -5, then the right side.
    EXPECT_EQ(lx[0], 0);
    EXPECT_EQ(lx[1], 10);
    // The diagonal enters through a corner, which belongs to two sides at once; the first crossing
    // must still be that corner.
    plot_point diag[2] = {pt(-5, -5, out_of_range), pt(15, 15, out_of_range)};
    ASSERT_TRUE(two_edge_intersect(diag, 1, lx, ly));
    EXPECT_DOUBLE_EQ(lx[0], 0);
    EXPECT_DOUBLE_EQ(ly[0], 0);
    // This segment stays left of the frame and above it, so there is no crossing and lx and ly are
    // not looked at.
    plot_point miss[2] = {pt(-5, 20, out_of_range), pt(-1, 30, out_of_range)};
    EXPECT_FALSE(two_edge_intersect(miss, 1, lx, ly));
}

TEST_F(EdgeTest, StepsEnterAndLeave) {
    double ex, ey;
    // Entering: p.y inside the y range -> through the side at p.y.
    plot_point a[2] = {pt(-3, 4, out_of_range), pt(5, 8, in_range)};
    edge_intersect_steps(a, 1, &ex, &ey);
    EXPECT_EQ(ex, 0);
    // A step runs level at the old y and then vertically at the new x. A straight line would have
    // entered at y = 4 + 4 * 3/8 = 5.5.
    EXPECT_EQ(ey, 4);
    // Leaving: c.x inside the x range -> on the vertical part through the top.
    plot_point b[2] = {pt(2, 4, in_range), pt(5, 20, out_of_range)};
    edge_intersect_steps(b, 1, &ex, &ey);
    // The level part reaches x = 5 at y = 4 before the rise starts; a straight line would have
    // left at x = 2 + 3 * 6/16 = 3.125.
    EXPECT_EQ(ex, 5);
    EXPECT_EQ(ey, 10);
}

// In scanf terms %s, %d and %n store text, an int or a character count, none of which fits a slot
// meant for a floating value, so such formats must be refused before a line is scanned with them.
TEST(DataFormat, OnlyFloatingConversionsAreAccepted) {
    struct {
        const char *fmt;
        bool ok;
        // Conversions that deliver a value; a starred one and the literal %% add nothing. Compared
        // for accepted formats alone.
        int stored;
    } cases[] = {
        {"%f %f", true, 2},
        {"%lf,%*f,%g", true, 2},
        {"%5e %%x %E", true, 2},
        {"%f %f %f %f %f", true, 5},
        {"%f %f %f %f %f %f", false, 0},
        {"%s", false, 0},
        {"%n", false, 0},
        {"%d", false, 0},
        {"%f%", false, 0},
        {"%0f", false, 0},
        {"%99999f", false, 0},
        {"%*5lg", true, 0},
    };
    for (auto &c : cases) {
        data_format f;
        std::string why;
        // The second argument is the largest number of stored values: with 5, five conversions
        // pass and six fail. A refusal must also leave a reason in why.
        EXPECT_EQ(check_data_format(c.fmt, 5, &f, &why), c.ok) << c.fmt;
        if (c.ok)
            EXPECT_EQ(f.stored, c.stored) << c.fmt;
        else
            EXPECT_FALSE(why.empty()) << c.fmt;
    }
    data_format f;
    std::string why;
    // Four conversions would pass with a limit of 5; the limit is the caller's and not built into
    // the check.
    EXPECT_FALSE(check_data_format("%f %f %f %f", 3, &f, &why));
}

TEST(DataFormat, ScanStoresDoublesAsFloats) {
    data_format f;
    std::string why;
    ASSERT_TRUE(check_data_format("%f,%*f,%lf", 5, &f, &why));
    float v[5] = {};
    // The 99 is read but not stored, so -2.25 lands in v[1] and the result is 2, not 3.
    EXPECT_EQ(scan_data_line(f, "1.5,99,-2.25", v), 2);
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], -2.25f);
    // An empty line counts as zero values, whereas sscanf itself would return EOF, a negative
    // number.
    EXPECT_EQ(scan_data_line(f, "", v), 0);
}

TEST(Records, GrowShrinkAndRefuseWhatMemoryCannotHold) {
    auto cp = cp_alloc(10);
    EXPECT_EQ(cp->capacity, 10);
    // Marks the last point of the old block, to show that growing keeps the existing contents.
    cp->points[9].x = 5;
    cp_extend(cp.get(), 200000);
    EXPECT_EQ(cp->capacity, 200000);
    EXPECT_EQ(cp->points[9].x, 5);
    EXPECT_EQ(cp->points[199999].z, -1);  // new points are plot_point{}
    // 2^31 - 1 points of 24 bytes: more than this machine can give; refused before asking.
    EXPECT_THROW(cp_extend(cp.get(), INT32_MAX), command_abort);
    // A refused request must leave the record as it was, so it can still be used after the abort.
    EXPECT_EQ(cp->capacity, 200000);
    cp_extend(cp.get(), 0);
    EXPECT_EQ(cp->capacity, 0);
    EXPECT_TRUE(cp->points.empty());
}

TEST(Records, LongListFreesWithoutRecursion) {
    std::unique_ptr<curve_plot> head;
    // If each record were destroyed through its own next pointer, the calls would nest 200000 deep
    // and could exhaust the stack. cp_free has to unlink the chain in a loop, and it leaves head
    // null.
    for (int i = 0; i < 200000; i++) {
        auto n = cp_alloc(0);
        n->next = std::move(head);
        head = std::move(n);
    }
    cp_free(head);
    EXPECT_FALSE(head);
}

// adjustlog rewrites the value in place and returns the new state. Zero becomes the finite marker
// -SCALE_LIMIT and is out of range, a negative value is undefined and stays untouched, and 1000 in
// base 10 becomes 3.
TEST(AdjustLog, ZeroNegativeAndPositive) {
    float v = 0;
    EXPECT_EQ(adjustlog(in_range, &v, std::log(10.0)), out_of_range);
    EXPECT_EQ(v, static_cast<float>(-SCALE_LIMIT));
    v = -3;
    EXPECT_EQ(adjustlog(in_range, &v, std::log(10.0)), undefined_point);
    EXPECT_EQ(v, -3);
    v = 1000;
    EXPECT_EQ(adjustlog(in_range, &v, std::log(10.0)), in_range);
    EXPECT_NEAR(v, 3, 1e-6);
}

// Settings the command tests change, restored afterwards.
struct saved_settings {
    // These initializers take the snapshot at construction, so the object must exist before a test
    // changes a setting. As a fixture member it is built before SetUp and destroyed after
    // TearDown.
    bool parametric_ = parametric, asx = autoscale_x, asy = autoscale_y, ast = autoscale_t;
    bool logx = is_log_x;
    double bx = base_log_x, lbx = log_base_log_x;
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax, t0 = tmin, t1 = tmax;
    int samples_ = samples, key_ = key;
    std::string dummy0 = dummy_var[0], cdummy0 = c_dummy_var[0];
    // Restoring in the destructor also covers a test body that a failed ASSERT leaves early.
    ~saved_settings() {
        parametric = parametric_;
        autoscale_x = asx;
        autoscale_y = asy;
        autoscale_t = ast;
        is_log_x = logx;
        base_log_x = bx;
        log_base_log_x = lbx;
        xmin = x0;
        xmax = x1;
        ymin = y0;
        ymax = y1;
        tmin = t0;
        tmax = t1;
        samples = samples_;
        key = key_;
        dummy_var[0] = dummy0;
        c_dummy_var[0] = cdummy0;
        // Cleared and not restored, so that a function set by one test does not carry over into
        // the next.
        ydata_func.code.reset();
    }
};

void scan(const std::string &line) {
    // Must be strictly less, because strcpy also writes the closing NUL. A failure returns from
    // scan alone; the caller carries on.
    ASSERT_LT(line.size(), sizeof input_line);
    std::strcpy(input_line, line.c_str());
    num_tokens = scanner(input_line);
    c_token = 0;
}

std::string temp_file(const char *name, const std::string &text) {
    std::string path =
        (std::filesystem::temp_directory_path() /
         (std::string("trelvix_plot2d_") +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + name))
            .string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed out. Removing the file is left to the caller.
    std::ofstream(path) << text;
    return path;
}

// get_data on a real file, with the cursor on the quoted name as the plot command leaves it.
class DataRead : public ::testing::Test {
protected:
    saved_settings saved;
    std::string path;
    std::unique_ptr<curve_plot> cp = cp_alloc(100);
    void read(const std::string &text, const std::string &options = "") {
        path = temp_file("_read.dat", text);
        autoscale_lx = autoscale_ly = true;
        // Starts the range inside out, so that the first value compared against it replaces both
        // ends.
        xmin = SCALE_LIMIT;
        xmax = -SCALE_LIMIT;
        // Names the variable that a "thru" expression such as 2*x refers to.
        c_dummy_var[0] = "x";
        scan("'" + path + "' " + options);
        get_data(cp.get());
    }
    void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(DataRead, ThreeFourAndFiveValuesGiveErrorBarsAndWidth) {
    is_log_x = false;
    // Three values are x, y and a symmetric error, so 10 and 2 give 8 to 12. Four give the low and
    // high ends themselves, and a fifth adds the box width, kept in z, where -1 stands for none.
    read("1 10 2\n1 10 7 13\n2 3 4 5 6\n");
    ASSERT_EQ(cp->count, 3);
    const plot_point *p = cp->points.data();
    EXPECT_EQ(p[0].ylow, 8);
    EXPECT_EQ(p[0].yhigh, 12);
    EXPECT_EQ(p[0].z, -1);
    EXPECT_EQ(p[1].ylow, 7);
    EXPECT_EQ(p[1].yhigh, 13);
    EXPECT_EQ(p[1].z, -1);
    EXPECT_EQ(p[2].y, 3);
    EXPECT_EQ(p[2].ylow, 4);
    EXPECT_EQ(p[2].yhigh, 5);
    EXPECT_EQ(p[2].z, 6);
}

TEST_F(DataRead, ThruTransformsTheOrdinatesOnly) {
    is_log_x = false;
    read("3 10 2\n4 1e39\n", "thru 2*x");
    // The row that cannot be represented still takes up a point, so the count stays 2.
    ASSERT_EQ(cp->count, 2);
    const plot_point &p = cp->points[0];
    EXPECT_EQ(p.state, in_range);
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 20);
    // The bar of 10 with error 2 runs from 8 to 12, and both ends are doubled along with y, while
    // x stays 3.
    EXPECT_EQ(p.ylow, 16);
    EXPECT_EQ(p.yhigh, 24);
    // Beyond single precision: no point, and never a conversion out of float's range.
    EXPECT_EQ(cp->points[1].state, undefined_point);
}

TEST_F(DataRead, LogXConvertsTheBoxWidthAndMarksAZeroWidth) {
    is_log_x = true;
    base_log_x = 10;
    log_base_log_x = std::log(10.0);
    read("10 1 1 1 100\n10 1 1 1 0\n10 1 1 1\n");
    ASSERT_EQ(cp->count, 3);
    EXPECT_NEAR(cp->points[0].x, 1, 1e-6);
    EXPECT_NEAR(cp->points[0].z, 2, 1e-6);
    // Zero is the logarithm-of-zero marker, which the renderer reads as "no width given".
    EXPECT_EQ(cp->points[1].z, static_cast<float>(-SCALE_LIMIT));
    EXPECT_EQ(cp->points[1].state, in_range);
    // The -1 for a missing width must not go through the logarithm, or it would be taken for a
    // negative value.
    EXPECT_EQ(cp->points[2].z, -1);
}

// Builds a curve as sampling would leave it: x is the sample index and y the function value. For
// an x(t) record, that y is therefore the horizontal coordinate.
std::unique_ptr<curve_plot> sampled(std::vector<std::pair<float, int>> pts, const char *title) {
    auto cp = cp_alloc(static_cast<int>(pts.size()));
    cp->kind = kind_function;
    cp->count = static_cast<int>(pts.size());
    for (size_t k = 0; k < pts.size(); k++) {
        cp->points[k].x = static_cast<float>(k);
        cp->points[k].y = pts[k].first;
        cp->points[k].state = pts[k].second;
    }
    cp->title = title;
    return cp;
}

TEST(ParametricFixup, MergesPairsWidensWithEveryXValueAndAppendsTheXRecords) {
    saved_settings saved;
    autoscale_lx = true;
    polar = false;
    // x(t): 3, -7, (undefined); y(t): 1, (undefined), 5.
    auto first = sampled({{3, in_range}, {-7, in_range}, {99, undefined_point}}, "a(t)");
    first->next = sampled({{1, in_range}, {0, undefined_point}, {5, in_range}}, "b(t)");
    int count = 2;
    double lo = 0, hi = 0;
    // Pairs the two records sample by sample: 3 from x(t) and 1 from y(t) make the point (3, 1). A
    // sample undefined in either record is undefined in the merged curve.
    parametric_fixup(first, &count, &lo, &hi);
    EXPECT_EQ(count, 1);
    // -7 widens although y is undefined there; the undefined x sample does not widen.
    EXPECT_EQ(lo, -7);
    EXPECT_EQ(hi, 3);
    ASSERT_TRUE(first && first->next);
    EXPECT_EQ(first->title, std::optional<std::string>("a(t), b(t)"));
    EXPECT_EQ(first->points[0].x, 3);
    EXPECT_EQ(first->points[1].state, undefined_point);
    EXPECT_EQ(first->points[2].state, undefined_point);
    // The used x record now follows the finished curve, so the list is longer than count; code
    // that walks the curves has to stop by count and not at the end of the list.
    EXPECT_EQ(first->next->title, std::optional<std::string>("a(t)"));
    EXPECT_FALSE(first->next->next);
}

// Whole plot commands drawn on a borrowed terminal row that records what reaches it.
std::vector<std::string> rec_texts;
// The terminal callbacks capture nothing and cannot reach the fixture, so the recorders live at
// namespace scope and are cleared at the start of every run.
std::vector<int> rec_linetypes, rec_points;

class PlotCommand : public ::testing::Test {
protected:
    static constexpr int row = 2;  // any row but "unknown" and "table"
    saved_settings saved;
    // Copied while the fixture is constructed, before SetUp overwrites the row.
    term_entry saved_row = term_tbl[row];
    int saved_term = term;
    bool saved_init = term_init;
    std::string data;

    void SetUp() override {
        term_entry &t = term_tbl[row];
        t.xmax = 1000;
        t.ymax = 1000;
        t.v_char = t.h_char = t.v_tic = t.h_tic = 10;
        t.init = t.reset = t.text = t.graphics = [] {};
        t.scale = [](double, double) { return 0; };
        t.move = t.vector = [](unsigned, unsigned) {};
        t.linetype = [](int lt) { rec_linetypes.push_back(lt); };
        t.put_text = [](unsigned, unsigned, const char *s) { rec_texts.emplace_back(s); };
        t.text_angle = t.justify_text = [](int) { return 0; };
        t.point = [](unsigned, unsigned, int pt) { rec_points.push_back(pt); };
        t.arrow = [](unsigned, unsigned, unsigned, unsigned, int) {};
        term = row;
        term_init = true;
        key = -1;
        samples = 2;
        autoscale_x = autoscale_y = autoscale_t = true;
        data = temp_file("_cmd.dat", "0 0\n1 1\n");
    }
    void TearDown() override {
        term_tbl[row] = saved_row;
        term = saved_term;
        term_init = saved_init;
        std::remove(data.c_str());
    }
    void run(const std::string &cmd) {
        rec_texts.clear();
        rec_linetypes.clear();
        rec_points.clear();
        std::string line = cmd;
        // Searches from the start after every replacement, so the path itself must not contain
        // DATA or the loop would not end.
        for (size_t at; (at = line.find("DATA")) != std::string::npos;) line.replace(at, 4, data);
        scan(line);
        plot_token = 0;
        // Token 0 is the word "plot"; plotrequest expects the cursor to be just past it.
        c_token = 1;
        plotrequest();
    }
    // Key titles: the texts with a letter in them (tic labels here are plain numbers).
    static std::vector<std::string> titles() {
        std::vector<std::string> r;
        for (auto &s : rec_texts)
            for (char c : s)
                if (std::isalpha(static_cast<unsigned char>(c))) {
                    // Leaving the character loop at the first letter keeps a text from being
                    // listed once per letter. The cast is needed because isalpha is undefined for
                    // negative char values.
                    r.push_back(s);
                    break;
                }
        return r;
    }
};

TEST_F(PlotCommand, ParametricPairTitles) {
    parametric = true;
    dummy_var[0] = "t";  // what "set parametric" makes of it
    struct {
        const char *cmd;
        std::vector<std::string> keys;
    } cases[] = {
        {"plot [0:1] t, t**2", {"t, t**2"}},
        {"plot [0:1] t, t**2 title 'q'", {"q"}},
        {"plot [0:1] t notitle, t**2", {"t**2"}},
        // A later item's title belongs to that item, not to the finished pair before it.
        {"plot [0:1] t, t**2, 'DATA' title 'w'", {"t, t**2", "w"}},
        {"plot [0:1] t, t**2, 2*t, t title 'z'", {"t, t**2", "z"}},
    };
    for (auto &c : cases) {
        run(c.cmd);
        EXPECT_EQ(titles(), c.keys) << c.cmd;
    }
    // A title belongs after the y half of a pair; on the x half the command is refused, although
    // notitle is accepted there.
    EXPECT_THROW(run("plot [0:1] t title 'a', t"), command_abort);
}

TEST_F(PlotCommand, ExplicitTypesDoNotMoveTheCounters) {
    parametric = false;
    run("plot [0:1] [0:1] x with points 3 5, x with points");
    // The last two line types selected are the curves': 3 - 1 and the counter's 1.
    ASSERT_GE(rec_linetypes.size(), 2u);
    // Without the size check above, size() - 2 would wrap round on a shorter list, as it is
    // unsigned.
    EXPECT_EQ(rec_linetypes[rec_linetypes.size() - 2], 2);
    EXPECT_EQ(rec_linetypes.back(), 1);
    std::vector<int> kinds;
    // A curve sends its point type once per point drawn, so runs of equal types are folded into
    // one entry.
    for (int p : rec_points)
        if (kinds.empty() || kinds.back() != p) kinds.push_back(p);
    // Types reach the terminal counted from 0, so the requested 5 arrives as 4. The second curve
    // gets 1, the number for its place, and does not continue from the explicit type.
    EXPECT_EQ(kinds, (std::vector<int>{4, 1}));
}

}  // namespace
