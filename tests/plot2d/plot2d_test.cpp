// Unit checks of the 2D plotting helpers whose rules are easy to get subtly wrong: tic steps,
// border crossings, read-format checking and the point store.
#include <gtest/gtest.h>

#include <cmath>

#include "plot2d/datafile.h"
#include "plot2d/graphics.h"
#include "plot2d/plot.h"
#include "settings/settings.h"

namespace {

TEST(MakeTics, StepsFollowThePowerOfTheRange)
{
    struct { double lo, hi, step; } cases[] = {
        {0, 10, 2}, {0, 100, 20}, {0, 3, 0.5}, {0, 6, 1}, {-1, 1, 0.2},
        {0, 0.04, 0.005},  // l = -1.398: n = -2, v = 10^0.602 = 4 -> 0.5e-2
        {10, -10, 5},      // reversed range: |range| = 20, v = 2 (or just above) -> 0.2 or 0.5
    };
    for (auto &c : cases) {
        double got = make_tics(c.lo, c.hi, false, 10);
        if (c.lo == 10) {
            EXPECT_TRUE(std::fabs(got - 2) < 1e-12 || std::fabs(got - 5) < 1e-12) << got;
        } else {
            EXPECT_NEAR(got, c.step, 1e-12 * c.step) << c.lo << ":" << c.hi;
        }
    }
    // A range of exactly 0.01: l = -2 gives n = -3, f = 1, v = 10 -> 1e-3.
    EXPECT_NEAR(make_tics(0, 0.01, false, 10), 0.001, 1e-15);
    // Log axis: six decades -> 10^0 = 1 decade per tic; a step below 1 becomes 1.
    EXPECT_EQ(make_tics(0, 6, true, 10), 1);
    EXPECT_EQ(make_tics(0, 0.5, true, 10), 1);
    EXPECT_EQ(make_tics(0, 20, true, 2), 2);
}

TEST(DblRaise, PositiveAndNegativePowers)
{
    EXPECT_EQ(dbl_raise(10, 0), 1);
    EXPECT_EQ(dbl_raise(10, 3), 1000);
    EXPECT_DOUBLE_EQ(dbl_raise(2, -3), 0.125);
}

class EdgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        x_min = 0; x_max = 10; y_min = 0; y_max = 10;
    }
    static plot_point pt(float x, float y, int state)
    {
        plot_point p;
        p.x = x; p.y = y; p.state = state;
        return p;
    }
};

TEST_F(EdgeTest, LeavingThroughTheTop)
{
    plot_point pts[2] = {pt(5, 5, in_range), pt(7, 15, out_of_range)};
    double ex, ey;
    ASSERT_TRUE(edge_intersect(pts, 1, &ex, &ey));
    EXPECT_DOUBLE_EQ(ey, 10);
    EXPECT_DOUBLE_EQ(ex, 6);
}

TEST_F(EdgeTest, HorizontalAndVerticalSegments)
{
    plot_point h[2] = {pt(-5, 3, out_of_range), pt(4, 3, in_range)};
    double ex, ey;
    ASSERT_TRUE(edge_intersect(h, 1, &ex, &ey));
    EXPECT_EQ(ex, 0);
    EXPECT_EQ(ey, 3);
    plot_point v[2] = {pt(2, 4, in_range), pt(2, -8, out_of_range)};
    ASSERT_TRUE(edge_intersect(v, 1, &ex, &ey));
    EXPECT_EQ(ex, 2);
    EXPECT_EQ(ey, 0);
}

TEST_F(EdgeTest, InRangeEndOnTheBorderIsTheCrossing)
{
    // The in-range end lies exactly on the bottom border: the crossing is that end itself.
    plot_point pts[2] = {pt(2, -2, out_of_range), pt(3, 0, in_range)};
    double ex, ey;
    ASSERT_TRUE(edge_intersect(pts, 1, &ex, &ey));
    EXPECT_DOUBLE_EQ(ex, 3);
    EXPECT_DOUBLE_EQ(ey, 0);
}

TEST_F(EdgeTest, InRangeEndRoundedJustOutsideStillGivesACrossing)
{
    // Classified in range in double precision, stored just below the frame in float.
    plot_point pts[2] = {pt(5, -1e-7f, in_range), pt(6, -5, out_of_range)};
    double ex, ey;
    ASSERT_TRUE(edge_intersect(pts, 1, &ex, &ey));
    EXPECT_DOUBLE_EQ(ex, 5);
    EXPECT_DOUBLE_EQ(ey, 0);
}

TEST_F(EdgeTest, TwoOutsidePointsCrossingThePlot)
{
    plot_point pts[2] = {pt(-5, 5, out_of_range), pt(15, 5, out_of_range)};
    double lx[2], ly[2];
    ASSERT_TRUE(two_edge_intersect(pts, 1, lx, ly));
    EXPECT_EQ(lx[0], 0);
    EXPECT_EQ(lx[1], 10);
    plot_point diag[2] = {pt(-5, -5, out_of_range), pt(15, 15, out_of_range)};
    ASSERT_TRUE(two_edge_intersect(diag, 1, lx, ly));
    EXPECT_DOUBLE_EQ(lx[0], 0);
    EXPECT_DOUBLE_EQ(ly[0], 0);
    plot_point miss[2] = {pt(-5, 20, out_of_range), pt(-1, 30, out_of_range)};
    EXPECT_FALSE(two_edge_intersect(miss, 1, lx, ly));
}

TEST_F(EdgeTest, StepsEnterAndLeave)
{
    double ex, ey;
    // Entering: p.y inside the y range -> through the side at p.y.
    plot_point a[2] = {pt(-3, 4, out_of_range), pt(5, 8, in_range)};
    edge_intersect_steps(a, 1, &ex, &ey);
    EXPECT_EQ(ex, 0);
    EXPECT_EQ(ey, 4);
    // Leaving: c.x inside the x range -> on the vertical part through the top.
    plot_point b[2] = {pt(2, 4, in_range), pt(5, 20, out_of_range)};
    edge_intersect_steps(b, 1, &ex, &ey);
    EXPECT_EQ(ex, 5);
    EXPECT_EQ(ey, 10);
}

TEST(DataFormat, OnlyFloatingConversionsAreAccepted)
{
    struct { const char *fmt; bool ok; int stored; } cases[] = {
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
        EXPECT_EQ(check_data_format(c.fmt, 5, &f, &why), c.ok) << c.fmt;
        if (c.ok) EXPECT_EQ(f.stored, c.stored) << c.fmt;
        else EXPECT_FALSE(why.empty()) << c.fmt;
    }
    data_format f;
    std::string why;
    EXPECT_FALSE(check_data_format("%f %f %f %f", 3, &f, &why));
}

TEST(DataFormat, ScanStoresDoublesAsFloats)
{
    data_format f;
    std::string why;
    ASSERT_TRUE(check_data_format("%f,%*f,%lf", 5, &f, &why));
    float v[5] = {};
    EXPECT_EQ(scan_data_line(f, "1.5,99,-2.25", v), 2);
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[1], -2.25f);
    EXPECT_EQ(scan_data_line(f, "", v), 0);
}

TEST(Records, PointLimitAndShrink)
{
    auto cp = cp_alloc(10);
    EXPECT_EQ(cp->capacity, 10);
    cp_extend(cp.get(), 32700);
    EXPECT_EQ(cp->capacity, 32700);
    EXPECT_THROW(cp_extend(cp.get(), 32701), command_abort);
    cp_extend(cp.get(), 0);
    EXPECT_EQ(cp->capacity, 0);
    EXPECT_TRUE(cp->points.empty());
}

TEST(Records, LongListFreesWithoutRecursion)
{
    std::unique_ptr<curve_plot> head;
    for (int i = 0; i < 200000; i++) {
        auto n = cp_alloc(0);
        n->next = std::move(head);
        head = std::move(n);
    }
    cp_free(head);
    EXPECT_FALSE(head);
}

TEST(AdjustLog, ZeroNegativeAndPositive)
{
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

}  // namespace
