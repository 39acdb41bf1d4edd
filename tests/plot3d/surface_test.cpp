// Surface records, the parametric merge, table output and the gridding of scattered data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "expr/scanner.h"
#include "plot3d/plot3d.h"
#include "term/term.h"

namespace {

struct pt {
    double x, y, z;
};

// One iso-curve per row of pts, in the given order.
std::unique_ptr<surface_plot> surface_of(int kind, const std::vector<std::vector<pt>> &rows) {
    auto sp = sp_alloc(0, 0, 0, 0);
    sp->kind = kind;
    std::unique_ptr<iso_curve> *tail = &sp->iso_curves;
    for (const auto &r : rows) {
        *tail = iso_alloc(static_cast<int>(r.size()));
        for (size_t k = 0; k < r.size(); k++) {
            plot_point &p = (*tail)->points[k];
            p.x = static_cast<float>(r[k].x);
            p.y = static_cast<float>(r[k].y);
            p.z = static_cast<float>(r[k].z);
            p.state = in_range;
        }
        (*tail)->count = static_cast<int>(r.size());
        tail = &(*tail)->next;
    }
    sp->rows_read = static_cast<int>(rows.size());
    return sp;
}

std::vector<int> curve_sizes(const surface_plot *sp) {
    std::vector<int> v;
    for (const iso_curve *ic = sp->iso_curves.get(); ic; ic = ic->next.get()) {
        EXPECT_EQ(ic->capacity, static_cast<int>(ic->points.size()));
        v.push_back(ic->capacity);
    }
    return v;
}

TEST(SurfaceRecords, AllocBuildsTheSecondGroupFirst) {
    // 2 curves of 5 points (first group), then 3 of 4 points, each pushed at the head.
    auto sp = sp_alloc(4, 2, 5, 3);
    EXPECT_EQ(curve_sizes(sp.get()), (std::vector<int>{4, 4, 4, 5, 5}));
    EXPECT_EQ(sp->rows_read, 0);
    EXPECT_FALSE(sp->title);
    // No second group or empty rows: no curves at all.
    EXPECT_TRUE(curve_sizes(sp_alloc(0, 2, 5, 3).get()).empty());
    EXPECT_TRUE(curve_sizes(sp_alloc(4, 2, 5, 0).get()).empty());
    sp_replace(sp.get(), 2, 0, 0, 2);
    EXPECT_EQ(curve_sizes(sp.get()), (std::vector<int>{2, 2}));
}

TEST(SurfaceRecords, ExtendKeepsPointsAndRefusesWhatMemoryCannotHold) {
    auto ic = iso_alloc(3);
    ic->points[1].x = 7;
    ic->count = 3;
    iso_extend(ic.get(), 10);
    EXPECT_EQ(ic->capacity, 10);
    EXPECT_EQ(ic->points[1].x, 7);
    iso_extend(ic.get(), 2);
    EXPECT_EQ(ic->count, 2);
    // 2^31 - 1 points of 24 bytes: more than this machine can give; refused before asking.
    EXPECT_THROW(iso_extend(ic.get(), INT32_MAX), command_abort);
    EXPECT_EQ(ic->capacity, 2);
    iso_extend(ic.get(), 0);
    EXPECT_EQ(ic->capacity, 0);
    EXPECT_TRUE(ic->points.empty());
    EXPECT_EQ(iso_alloc(-4)->capacity, 0);
    // No 32 700-point cap: a long curve keeps its first points.
    ic = iso_alloc(5);
    ic->points[4].y = 3;
    iso_extend(ic.get(), 100000);
    EXPECT_EQ(ic->capacity, 100000);
    EXPECT_EQ(ic->points[4].y, 3);
    EXPECT_EQ(ic->points[99999].state, undefined_point);
}

TEST(SurfaceRecords, IsoFreeRemovesOnlyTheHead) {
    std::unique_ptr<iso_curve> head = iso_alloc(1);
    head->next = iso_alloc(2);
    head->next->next = iso_alloc(3);
    iso_free(head);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->capacity, 2);
    ASSERT_TRUE(head->next);
    EXPECT_EQ(head->next->capacity, 3);
    std::unique_ptr<iso_curve> none;
    iso_free(none);
    EXPECT_FALSE(none);
}

TEST(SurfaceRecords, LongListsAreFreedWithoutRecursion) {
    auto sp = sp_alloc(0, 0, 0, 0);
    std::unique_ptr<iso_curve> *tail = &sp->iso_curves;
    for (int i = 0; i < 300000; i++) {
        *tail = std::make_unique<iso_curve>();
        tail = &(*tail)->next;
    }
    sp_free(sp);
    EXPECT_FALSE(sp);
}

// Settings that these tests change, restored afterwards.
class Surface3dSettings : public ::testing::Test {
protected:
    bool ax = autoscale_lx, ay = autoscale_ly, az = autoscale_lz;
    bool lx = is_log_x, ly = is_log_y, lz = is_log_z;
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax, z0 = zmin, z1 = zmax;
    int rf = dgrid3d_row_fineness, cf = dgrid3d_col_fineness, nv = dgrid3d_norm_value;
    FILE *out = outfile;
    void TearDown() override {
        autoscale_lx = ax;
        autoscale_ly = ay;
        autoscale_lz = az;
        is_log_x = lx;
        is_log_y = ly;
        is_log_z = lz;
        xmin = x0;
        xmax = x1;
        ymin = y0;
        ymax = y1;
        zmin = z0;
        zmax = z1;
        dgrid3d_row_fineness = rf;
        dgrid3d_col_fineness = cf;
        dgrid3d_norm_value = nv;
        outfile = out;
        first_3dplot.reset();
    }
};

// Runs a splot command whose fixed z range has zero width: the command fails after
// sampling, and the sampled records stay on first_3dplot for inspection.
class SplotLayout : public Surface3dSettings {
protected:
    int s1 = samples_1, s2 = samples_2, i1 = iso_samples_1, i2 = iso_samples_2;
    bool h = hidden3d, par = parametric, az_set = autoscale_z, was_3d = is_3d_plot;
    int saved_term = term, cont = draw_contour;
    std::string rl = replot_line;
    void SetUp() override {
        for (int t = 0; t < TERM_COUNT; t++)
            if (term_tbl[t].name && std::string(term_tbl[t].name) == "table") term = t;
        parametric = false;
        draw_contour = 0;
        autoscale_z = true;
    }
    void TearDown() override {
        samples_1 = s1;
        samples_2 = s2;
        iso_samples_1 = i1;
        iso_samples_2 = i2;
        hidden3d = h;
        parametric = par;
        autoscale_z = az_set;
        is_3d_plot = was_3d;
        term = saved_term;
        draw_contour = cont;
        replot_line = rl;
        Surface3dSettings::TearDown();
    }
    void run(const char *cmd) {
        ASSERT_LT(std::strlen(cmd), sizeof input_line);
        std::strcpy(input_line, cmd);
        num_tokens = scanner(input_line);
        plot_token = 0;
        c_token = 1;
        EXPECT_THROW(plot3drequest(), command_abort);
    }
};

TEST_F(SplotLayout, RowsThenColumnsOrRowsAloneWithHiddenLines) {
    // f = x + 10y over x in [0:2], y in [1:3]; z fixed at [12:12], so only 12 is in range.
    struct curve {
        int points;
        double x0, x_step, y0, y_step;
    };
    struct {
        bool hidden;
        int s1, s2, i1, i2;
        std::vector<curve> want;
    } cases[] = {
        // samples 3,4 and isosamples 2,3: three rows of 3 points (y = 1, 2, 3), then two
        // columns of 4 points (x = 0, 2) with y stepping by 2/3.
        {false,
         3,
         4,
         2,
         3,
         {{3, 0, 1, 1, 0},
          {3, 0, 1, 2, 0},
          {3, 0, 1, 3, 0},
          {4, 0, 0, 1, 2.0 / 3},
          {4, 2, 0, 1, 2.0 / 3}}},
        // hidden3d with isosamples 5,2: only two rows, of 5 points across the full x range.
        {true, 3, 4, 5, 2, {{5, 0, 0.5, 1, 0}, {5, 0, 0.5, 3, 0}}},
    };
    for (auto &c : cases) {
        hidden3d = c.hidden;
        samples_1 = c.s1;
        samples_2 = c.s2;
        iso_samples_1 = c.i1;
        iso_samples_2 = c.i2;
        run("splot [0:2] [1:3] [12:12] x+10*y");
        ASSERT_TRUE(first_3dplot);
        EXPECT_FALSE(first_3dplot->next);
        EXPECT_EQ(first_3dplot->kind, kind_function_3d);
        EXPECT_TRUE(first_3dplot->is_grid);
        size_t n = 0;
        for (const iso_curve *ic = first_3dplot->iso_curves.get(); ic; ic = ic->next.get(), n++) {
            ASSERT_LT(n, c.want.size()) << c.hidden;
            const curve &w = c.want[n];
            ASSERT_EQ(ic->count, w.points) << c.hidden << " curve " << n;
            for (int j = 0; j < w.points; j++) {
                const plot_point &p = ic->points[static_cast<size_t>(j)];
                const double x = w.x0 + j * w.x_step, y = w.y0 + j * w.y_step;
                EXPECT_FLOAT_EQ(p.x, x) << c.hidden << " curve " << n << " point " << j;
                EXPECT_FLOAT_EQ(p.y, y) << c.hidden << " curve " << n << " point " << j;
                EXPECT_FLOAT_EQ(p.z, x + 10 * y);
                EXPECT_EQ(p.state, x + 10 * y == 12 ? in_range : out_of_range)
                    << c.hidden << " curve " << n << " point " << j;
            }
        }
        EXPECT_EQ(n, c.want.size()) << c.hidden;
        first_3dplot.reset();
    }
}

TEST_F(SplotLayout, ParametricTitlesThroughTheCommand) {
    // A fixed x range below 0 on a logarithmic x axis fails only after the merge, so the
    // merged surface is left on first_3dplot with its title.
    const std::string d0 = dummy_var[0], d1 = dummy_var[1];
    const double bx = base_log_x, lbx = log_base_log_x;
    const double u0 = umin, u1 = umax, v0 = vmin, v1 = vmax;
    parametric = true;
    dummy_var[0] = "u";
    dummy_var[1] = "v";
    is_log_x = true;
    base_log_x = 10;
    log_base_log_x = std::log(10.0);
    hidden3d = false;
    samples_1 = samples_2 = iso_samples_1 = iso_samples_2 = 2;
    struct {
        const char *items;
        const char *want;
    } cases[] = {
        {"u, v, u*v", "u, v, u*v"},
        {"u, v, u*v title \"whole\"", "whole"},
        {"u notitle, v, u*v", "v, u*v"},
        {"u, v, u*v notitle", ""},  // no key entry for the merged surface
    };
    for (auto &c : cases) {
        run(("splot [1:2] [0:1] [-1:1] " + std::string(c.items)).c_str());
        ASSERT_TRUE(first_3dplot) << c.items;
        EXPECT_EQ(first_3dplot->title.value_or(""), c.want) << c.items;
        first_3dplot.reset();
    }
    dummy_var[0] = d0;
    dummy_var[1] = d1;
    base_log_x = bx;
    log_base_log_x = lbx;
    umin = u0;
    umax = u1;
    vmin = v0;
    vmax = v1;
}

using Parametric3dFixup = Surface3dSettings;

// Three function surfaces of two points each: the components x = u, y = 2u, z = u + 10.
std::unique_ptr<surface_plot> triple(const char *tx, const char *ty, const char *tz) {
    auto x = surface_of(kind_function_3d, {{{0, 0, 1}, {1, 0, 2}}});
    auto y = surface_of(kind_function_3d, {{{0, 0, 2}, {1, 0, 4}}});
    auto z = surface_of(kind_function_3d, {{{0, 0, 11}, {1, 0, 12}}});
    x->title = tx;
    y->title = ty;
    z->title = tz;
    y->next = std::move(z);
    x->next = std::move(y);
    return x;
}

TEST_F(Parametric3dFixup, MergesTheTripleAndAppendsItsComponents) {
    autoscale_lx = autoscale_ly = autoscale_lz = true;
    is_log_x = is_log_y = is_log_z = false;
    auto list = triple("u", "2*u", "u+10");
    int count = 3;
    double r[6];
    parametric_3dfixup(list, &count, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list->title, "u, 2*u, u+10");
    const iso_curve *ic = list->iso_curves.get();
    EXPECT_EQ(ic->points[0].x, 1);
    EXPECT_EQ(ic->points[0].y, 2);
    EXPECT_EQ(ic->points[1].x, 2);
    EXPECT_EQ(ic->points[1].y, 4);
    // The x and y components follow, in order, so that freeing the list frees them.
    ASSERT_TRUE(list->next && list->next->next);
    EXPECT_EQ(*list->next->title, "u");
    EXPECT_EQ(*list->next->next->title, "2*u");
    EXPECT_FALSE(list->next->next->next);
    const double want[6] = {1, 2, 2, 4, 11, 12};
    for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(r[i], want[i]) << i;
}

TEST_F(Parametric3dFixup, TitlesAndFixedRanges) {
    struct {
        const char *x, *y, *z, *want;
    } cases[] = {
        {"", "", "given", "given"},  // a title on the z function cleared the others
        {"u", "v", "", "u, v"},
        {"", "v", "w", "v, w"},
    };
    for (auto &c : cases) {
        autoscale_lx = false;
        xmin = -5;
        xmax = 5;
        autoscale_ly = autoscale_lz = true;
        is_log_x = is_log_y = is_log_z = false;
        auto list = triple(c.x, c.y, c.z);
        int count = 3;
        double r[6];
        parametric_3dfixup(list, &count, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
        EXPECT_EQ(*list->title, c.want);
        EXPECT_EQ(r[0], -5);  // a fixed range is handed on as set
        EXPECT_EQ(r[1], 5);
    }
}

TEST_F(Parametric3dFixup, UndefinedComponentMakesTheMergedPointUndefined) {
    autoscale_lx = autoscale_ly = autoscale_lz = true;
    is_log_x = is_log_y = is_log_z = false;
    auto list = triple("a", "b", "c");
    list->iso_curves->points[1].state = undefined_point;  // x component at u = 1
    list->iso_curves->points[1].z = 1e30f;                // whatever it holds must not count
    int count = 3;
    double r[6];
    parametric_3dfixup(list, &count, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
    EXPECT_EQ(list->iso_curves->points[1].state, undefined_point);
    EXPECT_EQ(list->iso_curves->points[0].state, in_range);
    // Only the first point widened the ranges, and each empty range was widened by 10%.
    EXPECT_DOUBLE_EQ(r[0], 0.9);
    EXPECT_DOUBLE_EQ(r[1], 1.1);
}

TEST_F(Parametric3dFixup, DataSurfacesKeepTheirPlaceAndWidenTheRanges) {
    autoscale_lx = autoscale_ly = autoscale_lz = true;
    is_log_x = is_log_y = is_log_z = false;
    auto data = surface_of(kind_data_3d, {{{-3, 7, 100}}});
    data->next = triple("a", "b", "c");
    int count = 4;
    double r[6];
    parametric_3dfixup(data, &count, &r[0], &r[1], &r[2], &r[3], &r[4], &r[5]);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(data->kind, kind_data_3d);
    EXPECT_EQ(*data->next->title, "a, b, c");
    const double want[6] = {-3, 2, 2, 7, 11, 100};
    for (int i = 0; i < 6; i++) EXPECT_DOUBLE_EQ(r[i], want[i]) << i;
}

using Table3d = Surface3dSettings;

TEST_F(Table3d, WritesOnlyTheFirstCurveOfEachSurface) {
    FILE *f = std::tmpfile();
    ASSERT_TRUE(f);
    outfile = f;
    first_3dplot = surface_of(kind_data_3d, {{{1, 2, 3}, {0.5, -1, 1e-5}}, {{9, 9, 9}}});
    first_3dplot->iso_curves->points[1].state = out_of_range;
    first_3dplot->next = surface_of(kind_data_3d, {{{4, 5, 6}}});
    first_3dplot->next->iso_curves->points[0].state = undefined_point;
    print_3dtable();
    std::rewind(f);
    std::string got;
    for (int c; (c = std::fgetc(f)) != EOF;) got += static_cast<char>(c);
    std::fclose(f);
    EXPECT_EQ(got, "Curve 0, 2 points\ni x=1 y=2 z=3\no x=0.5 y=-1 z=1e-05\n\n"
                   "Curve 1, 1 points\nu x=4 y=5 z=6\n\n");
}

using Dgrid3d = Surface3dSettings;

// Node (x, y) of a regridded surface: curve i holds x = x_min + i dx and the list starts at
// the last curve; point j holds y = y_min + j dy.
const plot_point &node(const surface_plot *sp, int i, int j) {
    int n = 0;
    for (const iso_curve *ic = sp->iso_curves.get(); ic; ic = ic->next.get()) n++;
    const iso_curve *ic = sp->iso_curves.get();
    for (int k = n - 1; k > i; k--) ic = ic->next.get();
    return ic->points[static_cast<size_t>(j)];
}

std::unique_ptr<surface_plot> square_corners() {
    // Scattered: one curve of two points and one of two, not a grid by themselves.
    return surface_of(kind_data_3d, {{{0, 0, 1}, {2, 0, 2}}, {{0, 2, 3}, {2, 2, 4}}});
}

TEST_F(Dgrid3d, CornerSquareByNorm) {
    dgrid3d_row_fineness = 3;
    dgrid3d_col_fineness = 3;
    // Node (1, 0): distances (a, b) to the corners are (1,0), (1,0), (1,2), (1,2).
    //   norm 1: d = 1, 1, 3, 3  -> (1 + 2 + (3 + 4)/3) / (2 + 2/3) = 2
    //   norm 2: d = 1, 1, 5, 5  -> (3 + 7/5) / (2 + 2/5) = 11/6
    //   norm 3: d = 1, 1, 9, 9  -> (3 + 7/9) / (2 + 2/9) = 1.7
    //   norm 4: d = 1, 1, 25, 25 -> (3 + 7/25) / (2 + 2/25) = 82/52
    struct {
        int norm;
        double edge;
    } cases[] = {
        {1, 2.0},
        {2, 11.0 / 6},
        {3, 1.7},
        {4, 82.0 / 52},
    };
    for (auto &c : cases) {
        dgrid3d_norm_value = c.norm;
        auto sp = square_corners();
        grid_nongrid_data(sp.get());
        EXPECT_TRUE(sp->is_grid);
        EXPECT_EQ(sp->rows_read, 3);
        EXPECT_EQ(curve_sizes(sp.get()), (std::vector<int>{4, 4, 4}));
        for (const iso_curve *ic = sp->iso_curves.get(); ic; ic = ic->next.get())
            EXPECT_EQ(ic->count, 3);
        EXPECT_NEAR(node(sp.get(), 1, 0).z, c.edge, 1e-6) << c.norm;
        // The centre is equidistant from all four corners: their mean.
        EXPECT_NEAR(node(sp.get(), 1, 1).z, 2.5, 1e-6) << c.norm;
        // Corner nodes coincide with a data point, whose weight dominates.
        EXPECT_FLOAT_EQ(node(sp.get(), 0, 0).z, 1);
        EXPECT_FLOAT_EQ(node(sp.get(), 2, 0).z, 2);
        EXPECT_FLOAT_EQ(node(sp.get(), 0, 2).z, 3);
        EXPECT_FLOAT_EQ(node(sp.get(), 2, 2).z, 4);
        EXPECT_EQ(node(sp.get(), 2, 1).x, 2);
        EXPECT_EQ(node(sp.get(), 2, 1).y, 1);
        EXPECT_EQ(node(sp.get(), 2, 1).state, in_range);
    }
}

TEST_F(Dgrid3d, GridSpansTheDataExtentWithUnequalFineness) {
    dgrid3d_row_fineness = 5;  // points per curve, along y
    dgrid3d_col_fineness = 2;  // curves, along x
    dgrid3d_norm_value = 1;
    auto sp = surface_of(kind_data_3d, {{{-1, 10, 0}, {3, 30, 8}}, {{1, 20, 4}}});
    grid_nongrid_data(sp.get());
    EXPECT_EQ(sp->rows_read, 2);
    EXPECT_EQ(node(sp.get(), 0, 0).x, -1);
    EXPECT_EQ(node(sp.get(), 1, 0).x, 3);
    for (int j = 0; j < 5; j++) EXPECT_EQ(node(sp.get(), 0, j).y, 10 + 5 * j);
    EXPECT_NEAR(node(sp.get(), 0, 0).z, 0, 1e-30);  // the other weights are 1/SCALE_LIMIT of it
    EXPECT_FLOAT_EQ(node(sp.get(), 1, 4).z, 8);
}

TEST_F(Dgrid3d, SinglePointGivesAFlatGridAndNoPointsChangeNothing) {
    dgrid3d_row_fineness = 3;
    dgrid3d_col_fineness = 4;
    dgrid3d_norm_value = 2;
    auto sp = surface_of(kind_data_3d, {{{5, 6, 7}}});
    grid_nongrid_data(sp.get());
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 3; j++) {
            EXPECT_EQ(node(sp.get(), i, j).x, 5);
            EXPECT_EQ(node(sp.get(), i, j).y, 6);
            EXPECT_FLOAT_EQ(node(sp.get(), i, j).z, 7);
        }

    auto empty = surface_of(kind_data_3d, {{}});
    empty->rows_read = 0;
    grid_nongrid_data(empty.get());
    EXPECT_EQ(empty->rows_read, 0);
    EXPECT_FALSE(empty->is_grid);
}

TEST_F(Dgrid3d, NearlyCoincidingPointsStayFinite) {
    // Norm 16 of a distance of 1e-20 is 1e-320, a denormal: its reciprocal must not
    // become infinite (inf/inf would make the node NaN).
    dgrid3d_row_fineness = 2;
    dgrid3d_col_fineness = 2;
    dgrid3d_norm_value = 16;
    auto sp = surface_of(kind_data_3d, {{{0, 0, 1}, {1e-20, 0, 3}, {1, 1, 5}}});
    grid_nongrid_data(sp.get());
    const float z = node(sp.get(), 0, 0).z;
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_NEAR(z, 2, 1e-6);  // both weights capped alike: the mean of 1 and 3
}

}  // namespace
