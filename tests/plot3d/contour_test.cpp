// Contour generation on small grids whose contours can be worked out by hand: tilted planes
// give straight open lines, isolated peaks closed loops; the smoothing kinds are checked
// against the Hermite and Bernstein formulas computed here independently.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "plot3d/contour.h"
#include "plot3d/plot3d.h"

namespace {

constexpr double SHIFT = 3.0106e-4;

// Rows y = 0 .. rows-1 (list order), columns x = 0 .. cols-1, z from f.
std::unique_ptr<iso_curve> grid(int rows, int cols, const std::function<double(int, int)> &f) {
    std::unique_ptr<iso_curve> head;
    std::unique_ptr<iso_curve> *tail = &head;
    for (int r = 0; r < rows; r++) {
        auto ic = iso_alloc(cols);
        for (int c = 0; c < cols; c++) {
            plot_point &p = ic->points[static_cast<size_t>(c)];
            p.state = in_range;
            p.x = static_cast<float>(c);
            p.y = static_cast<float>(r);
            p.z = static_cast<float>(f(r, c));
        }
        ic->count = cols;
        *tail = std::move(ic);
        tail = &(*tail)->next;
    }
    return head;
}

std::vector<const contour_line *> lines_of(const std::unique_ptr<contour_line> &list) {
    std::vector<const contour_line *> v;
    for (const contour_line *c = list.get(); c; c = c->next.get()) v.push_back(c);
    return v;
}

const double no_levels[MAX_DISCRETE_LEVELS] = {};

TEST(Contour, TiltedPlaneGivesOneOpenLinePerAutomaticLevel) {
    // z = x over 0..6: five automatic levels are 1..5 (dz = 1). Each is traced at
    // level + SHIFT through the cell from x = level: the last row's edge (first in the edge list),
    // the cell's diagonal, then the first row's edge.
    auto g = grid(2, 7, [](int, int c) { return c; });
    auto list = contour(2, g.get(), 5, 5, 0, 4, 0, no_levels);
    auto lines = lines_of(list);
    ASSERT_EQ(lines.size(), 5u);
    for (size_t i = 0; i < lines.size(); i++) {
        const contour_line *l = lines[i];
        double level = 5.0 - static_cast<double>(i);  // last level generated comes first
        double xs = level + SHIFT;
        EXPECT_EQ(l->new_level, 1);
        EXPECT_EQ(l->label, std::string("       ") + static_cast<char>('0' + int(level)));
        ASSERT_EQ(l->count, 3);
        ASSERT_EQ(l->points.size(), 3u);
        const double ys[3] = {1, SHIFT, 0};
        for (int k = 0; k < 3; k++) {
            EXPECT_FLOAT_EQ(l->points[k].x, static_cast<float>(xs)) << i << " " << k;
            EXPECT_NEAR(l->points[k].y, ys[k], 1e-6);
            EXPECT_EQ(l->points[k].z, static_cast<float>(level));
        }
    }
}

TEST(Contour, IncrementalAndDiscreteLevels) {
    auto g = grid(2, 7, [](int, int c) { return c; });
    const double incr[MAX_DISCRETE_LEVELS] = {0.5, 2};
    auto list = contour(2, g.get(), 3, 5, 0, 4, 1, incr);
    auto lines = lines_of(list);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->points[0].z, 4.5f);
    EXPECT_EQ(lines[1]->points[0].z, 2.5f);
    EXPECT_EQ(lines[2]->points[0].z, 0.5f);
    EXPECT_EQ(lines[0]->label, "     4.5");

    // A level outside the data gives no line and no label.
    const double discrete[MAX_DISCRETE_LEVELS] = {5.25, 9};
    auto list2 = contour(2, g.get(), 2, 5, 0, 4, 2, discrete);
    lines = lines_of(list2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points[0].z, 5.25f);
    EXPECT_EQ(lines[0]->label, "    5.25");
}

// The piecewise-linear surface of the grid, triangulated along the diagonal from (i, r-1)
// to (i+1, r).
double linear_surface(const std::function<double(int, int)> &f, double x, double y) {
    int i = static_cast<int>(std::floor(x)), r = static_cast<int>(std::floor(y));
    double fx = x - i, fy = y - r;
    double z00 = f(r, i), z10 = f(r, i + 1), z01 = f(r + 1, i), z11 = f(r + 1, i + 1);
    if (fy <= fx)  // below the diagonal: triangle (i,r) (i+1,r) (i+1,r+1)
        return z00 + fx * (z10 - z00) + fy * (z11 - z10);
    return z00 + fy * (z01 - z00) + fx * (z11 - z01);
}

TEST(Contour, BowlGivesOneClosedLoopOnTheSurface) {
    auto f = [](int r, int c) { return (c - 2.0) * (c - 2.0) + (r - 2.0) * (r - 2.0); };
    auto g = grid(5, 5, f);
    const double discrete[MAX_DISCRETE_LEVELS] = {1.5};
    auto list = contour(5, g.get(), 1, 5, 0, 4, 2, discrete);
    auto lines = lines_of(list);
    ASSERT_EQ(lines.size(), 1u);
    const contour_line *l = lines[0];
    ASSERT_GE(l->count, 4);
    EXPECT_EQ(l->points.front().x, l->points.back().x);
    EXPECT_EQ(l->points.front().y, l->points.back().y);
    // z runs 0..8, one level: dz = 4, traced at 1.5 + 4 SHIFT.
    for (const plot_point &p : l->points) {
        EXPECT_NEAR(linear_surface(f, p.x, p.y), 1.5 + 4 * SHIFT, 1e-5) << p.x << "," << p.y;
        EXPECT_GT(p.x, 0.5);
        EXPECT_LT(p.x, 3.5);
    }
}

TEST(Contour, ManyClosedLoopsAtOneLevelAreAllFound) {
    // Seven isolated peaks on the middle row: each is ringed by its six edges, giving a
    // closed loop of seven points. Counting a loop's start edge twice would end the search
    // before the seventh.
    auto f = [](int r, int c) { return r == 1 && c % 2 == 1 ? 1.0 : 0.0; };
    auto g = grid(3, 15, f);
    const double discrete[MAX_DISCRETE_LEVELS] = {0.5};
    auto list = contour(3, g.get(), 1, 5, 0, 4, 2, discrete);
    auto lines = lines_of(list);
    ASSERT_EQ(lines.size(), 7u);
    std::vector<bool> ringed(15, false);
    for (const contour_line *l : lines) {
        ASSERT_EQ(l->count, 7);
        int centre = static_cast<int>(std::lround(l->points[0].x));
        for (const plot_point &p : l->points) {
            EXPECT_LT(std::fabs(p.x - centre), 0.51);
            EXPECT_LT(std::fabs(p.y - 1), 0.51);
        }
        ringed[static_cast<size_t>(centre)] = true;
    }
    for (int c = 1; c < 15; c += 2) EXPECT_TRUE(ringed[static_cast<size_t>(c)]) << c;
}

TEST(Contour, LongLinesAreCutInto99PointPiecesThatJoin) {
    // z = x on 2 columns and 60 rows: level 0.5 crosses 60 row edges and 59 diagonals,
    // 119 points, cut into 99 and 21 sharing one point; the later piece comes first and
    // alone carries the label.
    auto g = grid(60, 2, [](int, int c) { return c; });
    const double discrete[MAX_DISCRETE_LEVELS] = {0.5};
    auto list = contour(60, g.get(), 1, 5, 0, 4, 2, discrete);
    auto lines = lines_of(list);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0]->count, 21);
    ASSERT_EQ(lines[1]->count, 99);
    EXPECT_EQ(lines[0]->new_level, 1);
    EXPECT_EQ(lines[1]->new_level, 0);
    EXPECT_TRUE(lines[1]->label.empty());
    EXPECT_EQ(lines[0]->points.front().y, lines[1]->points.back().y);
    EXPECT_EQ(lines[1]->points.front().y, 59.0f);  // traced from the last row down
    EXPECT_EQ(lines[0]->points.back().y, 0.0f);
}

TEST(Contour, DegenerateSurfacesEnd) {
    // A flat surface: every edge lies on the level and every crossing is refused.
    auto flat = grid(4, 4, [](int, int) { return 2; });
    EXPECT_EQ(contour(4, flat.get(), 5, 5, 0, 4, 0, no_levels), nullptr);
    // Fewer than two rows or columns have no cell.
    auto row = grid(1, 5, [](int, int c) { return c; });
    EXPECT_EQ(contour(1, row.get(), 5, 5, 0, 4, 0, no_levels), nullptr);
    auto column = grid(5, 1, [](int r, int) { return r; });
    EXPECT_EQ(contour(5, column.get(), 5, 5, 0, 4, 0, no_levels), nullptr);
}

TEST(Contour, ExtremesComeFromTheDataWhateverTheirSize) {
    // z from 2e10 to 3e10: one automatic level is the middle, 2.5e10.
    auto g = grid(2, 3, [](int, int c) { return 2e10 + 0.5e10 * c; });
    auto list = contour(2, g.get(), 1, 5, 0, 4, 0, no_levels);
    auto lines = lines_of(list);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0]->points[0].z, 2.5e10f);
    EXPECT_EQ(lines[0]->label, " 2.5e+10");
    EXPECT_NEAR(lines[0]->points[0].x, 1.0, 1e-3);
}

std::vector<cntr_struct> chain_points(const std::unique_ptr<contour_line> &list) {
    std::vector<cntr_struct> v;
    for (const plot_point &p : list->points) v.push_back({p.x, p.y});
    return v;
}

TEST(ContourSmoothing, CubicOfTwoPointsUsesTangentsOfAThirdOfTheChord) {
    // h = 1, both tangents 0.3 x chord = (0.9, 0); Hermite x(s) = 3 h1(s) + 0.9 (h2 + h3):
    // s = 1/3: 21/27 + 0.9 * 2/27; s = 2/3: 60/27 - 0.9 * 2/27.
    std::unique_ptr<contour_line> list;
    contour_chain_lines({{0, 0}, {3, 0}}, false, 7, 1, 3, 4, &list);
    ASSERT_TRUE(list);
    auto pts = chain_points(list);
    ASSERT_EQ(pts.size(), 4u);
    const double xs[4] = {0, 22.8 / 27, 58.2 / 27, 3};
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(pts[k].x, xs[k], 1e-6) << k;
        EXPECT_NEAR(pts[k].y, 0, 1e-12);
    }
    EXPECT_EQ(list->points[0].z, 7.0f);
}

TEST(ContourSmoothing, CubicPassesThroughEveryChainPoint) {
    const std::vector<cntr_struct> chain = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    std::unique_ptr<contour_line> list;
    contour_chain_lines(chain, false, 0, 1, 4, 4, &list);
    auto pts = chain_points(list);
    ASSERT_EQ(pts.size(), 1u + 4 * 4);
    for (size_t i = 0; i < chain.size(); i++) {
        EXPECT_NEAR(pts[4 * i].x, chain[i].x, 1e-6);
        EXPECT_NEAR(pts[4 * i].y, chain[i].y, 1e-6);
    }
}

TEST(ContourSmoothing, OpenBsplineOfFourPointsIsTheBezierCurve) {
    // Clamped knots 0,0,0,0,1,1,1,1: the cubic B-spline is the Bezier curve of the four
    // points, sampled at t = 0, 0.2, .. 0.8 (exactly (4 - 3) x 5 points).
    const std::vector<cntr_struct> chain = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    std::unique_ptr<contour_line> list;
    contour_chain_lines(chain, false, 0, 2, 5, 4, &list);
    auto pts = chain_points(list);
    ASSERT_EQ(pts.size(), 5u);
    for (int k = 0; k < 5; k++) {
        double t = k / 5.0, u = 1 - t;
        double b[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
        double x = 0, y = 0;
        for (int i = 0; i < 4; i++) {
            x += b[i] * chain[static_cast<size_t>(i)].x;
            y += b[i] * chain[static_cast<size_t>(i)].y;
        }
        EXPECT_NEAR(pts[k].x, x, 1e-6) << k;
        EXPECT_NEAR(pts[k].y, y, 1e-6) << k;
    }
}

TEST(ContourSmoothing, ClosedBsplineRunsRoundTheLoop) {
    // Uniform quadratic B-spline over the square wrapped by two points: at each integer
    // knot the curve is the midpoint of two consecutive corners.
    const std::vector<cntr_struct> chain = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    std::unique_ptr<contour_line> list;
    contour_chain_lines(chain, true, 0, 2, 1, 3, &list);
    auto pts = chain_points(list);
    ASSERT_EQ(pts.size(), 5u);
    const double want[5][2] = {{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0}};
    for (int k = 0; k < 5; k++) {
        EXPECT_NEAR(pts[k].x, want[k][0], 1e-9) << k;
        EXPECT_NEAR(pts[k].y, want[k][1], 1e-9) << k;
    }
}

}  // namespace
