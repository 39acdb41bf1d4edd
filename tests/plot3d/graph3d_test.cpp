// The 3D renderer's view transformation, tic steps, line clipping, the walk through the
// coverage raster and the face test of hidden-line removal, seen through a recording terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "plot3d/graph3d.h"
#include "plot3d/plot3d.h"
#include "term/term.h"

using namespace g3d;

namespace {

std::vector<std::string> events;

void rec_nop() {}
int rec_scale(double, double) { return 0; }
void rec_move(unsigned x, unsigned y) {
    events.push_back("M " + std::to_string(x) + " " + std::to_string(y));
}
void rec_vector(unsigned x, unsigned y) {
    events.push_back("V " + std::to_string(x) + " " + std::to_string(y));
}
void rec_linetype(int t) { events.push_back("L " + std::to_string(t)); }
void rec_text(unsigned x, unsigned y, const char *s) {
    events.push_back("T " + std::to_string(x) + " " + std::to_string(y) + " " + s);
}
int rec_angle(int) { return 0; }
int rec_justify(int) { return 0; }
void rec_point(unsigned x, unsigned y, int n) {
    events.push_back("P " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(n));
}
void rec_arrow(unsigned, unsigned, unsigned, unsigned, int) {}

class Renderer3d : public ::testing::Test {
protected:
    void SetUp() override {
        saved_row = term_tbl[0];
        saved_term = term;
        saved_init = term_init;
        term_entry &t = term_tbl[0];
        t.xmax = 1000;
        t.ymax = 1000;
        t.v_char = t.h_char = t.v_tic = t.h_tic = 10;
        t.init = t.reset = t.text = t.graphics = rec_nop;
        t.scale = rec_scale;
        t.move = rec_move;
        t.vector = rec_vector;
        t.linetype = rec_linetype;
        t.put_text = rec_text;
        t.text_angle = rec_angle;
        t.justify_text = rec_justify;
        t.point = rec_point;
        t.arrow = rec_arrow;
        term = 0;
        term_init = true;
        events.clear();
        // A 100 x 100 area from (100,100); one view unit is 100 device units.
        xleft = ybot = 100;
        xright = ytop = 200;
        xmiddle = ymiddle = 150;
        xscaler = yscaler = 100;
        x_min3d = y_min3d = z_min3d = -1;
        x_max3d = y_max3d = z_max3d = 1;
        xscale3d = yscale3d = zscale3d = 1;
        mat_unit(trans_mat);
        hidden_active = suppressMove = hidden_no_update = false;
    }
    void TearDown() override {
        term_hidden_line_removal();
        hidden_active = false;
        term_tbl[0] = saved_row;
        term = saved_term;
        term_init = saved_init;
    }
    term_entry saved_row{};
    int saved_term = 0;
    bool saved_init = false;
};

TEST_F(Renderer3d, RotationsFollowTheirDefinitionAndMultiplyInPlace) {
    transform_matrix a, b;
    mat_rot_z(90, a);
    EXPECT_NEAR(a[0][1], -1, 1e-15);
    EXPECT_NEAR(a[1][0], 1, 1e-15);
    mat_rot_x(90, b);
    EXPECT_NEAR(b[1][2], -1, 1e-15);
    EXPECT_NEAR(b[2][1], 1, 1e-15);
    mat_rot_y(90, b);
    EXPECT_NEAR(b[0][2], -1, 1e-15);
    EXPECT_NEAR(b[2][0], 1, 1e-15);
    // a = a * a: two quarter turns about z are a half turn.
    mat_mult(a, a, a);
    EXPECT_NEAR(a[0][0], -1, 1e-15);
    EXPECT_NEAR(a[1][1], -1, 1e-15);
    EXPECT_NEAR(a[0][1], 0, 1e-15);
    mat_trans(1, 2, 3, b);
    EXPECT_EQ(b[3][0], 1);
    EXPECT_EQ(b[3][2], 3);
}

// The default view composed as the renderer does, against the closed form of the projection.
TEST_F(Renderer3d, DefaultViewMapsByTheClosedForm) {
    transform_matrix m;
    mat_rot_z(30, trans_mat);
    mat_rot_x(60, m);
    mat_mult(trans_mat, trans_mat, m);
    mat_scale(0.5, 0.5, 0.5, m);
    mat_mult(trans_mat, trans_mat, m);
    const double pi = std::acos(-1.0);
    const double rz = 30 * pi / 180, rx = 60 * pi / 180;
    const double pts[][3] = {{1, -1, -1}, {-1, 1, 0.5}, {0.3, 0.7, 1}, {-1, -1, -1}};
    for (const auto &p : pts) {
        const double X = p[0], Y = p[1], Z = p[2];
        const double dx = (X * std::cos(rz) + Y * std::sin(rz)) * 0.5;
        const double dy =
            ((-X * std::sin(rz) + Y * std::cos(rz)) * std::cos(rx) + Z * std::sin(rx)) * 0.5;
        const double dz =
            (-(-X * std::sin(rz) + Y * std::cos(rz)) * std::sin(rx) + Z * std::cos(rx)) * 0.5;
        int xt, yt;
        map3d_xy(X, Y, Z, &xt, &yt);
        EXPECT_EQ(xt, static_cast<int>(std::trunc(dx * 100)) + 150) << X << " " << Y << " " << Z;
        EXPECT_EQ(yt, static_cast<int>(std::trunc(dy * 100)) + 150);
        EXPECT_EQ(map3d_z(X, Y, Z), static_cast<int>(std::trunc(dz * 16384)));
    }
    // With the default view the x axis runs down and to the right.
    int x0, y0, x1, y1;
    map3d_xy(-1, -1, -1, &x0, &y0);
    map3d_xy(1, -1, -1, &x1, &y1);
    EXPECT_GT(x1, x0);
    EXPECT_LT(y1, y0);
}

TEST_F(Renderer3d, TicStepsFromTheRangeDecade) {
    x_min3d = 0;
    x_max3d = 10;
    xscale3d = 0.2;
    EXPECT_DOUBLE_EQ(make_3dtics(0, 10, 'x', false, 10), 5);
    x_min3d = 0;
    x_max3d = 0.1;
    xscale3d = 20;
    EXPECT_DOUBLE_EQ(make_3dtics(0, 0.1, 'x', false, 10), 0.01);
    // 0..70: l = 1.845, p = 1, n = 7 > 5: a step of 10.
    x_min3d = 0;
    x_max3d = 70;
    xscale3d = 2.0 / 70;
    EXPECT_DOUBLE_EQ(make_3dtics(0, 70, 'x', false, 10), 10);
    // A logarithmic axis over three decades: one decade per tic; under one decade at least 1.
    EXPECT_DOUBLE_EQ(make_3dtics(0, 70, 'x', true, 10), 10);
    x_min3d = 0;
    x_max3d = 0.5;
    xscale3d = 4;
    EXPECT_DOUBLE_EQ(make_3dtics(0, 0.5, 'x', true, 10), 1);
    // Seen end-on (the identity view has no depth on the screen): no tics.
    z_min3d = 0;
    z_max3d = 10;
    zscale3d = 0.2;
    EXPECT_EQ(make_3dtics(0, 10, 'z', false, 10), -1);
}

TEST_F(Renderer3d, ClippingKeepsOnlyTheSegmentInsideTheArea) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::string> drawn;
    } cases[] = {
        {110, 120, 190, 180, {"M 110 120", "V 190 180"}},  // inside
        {50, 120, 90, 180, {}},                            // wholly left
        {50, 150, 150, 150, {"M 100 150", "V 150 150"}},   // enters from the left
        {150, 150, 150, 250, {"M 150 150", "V 150 200"}},  // leaves at the top
        {50, 150, 250, 150, {"M 100 150", "V 200 150"}},   // crosses the whole area
        {50, 50, 250, 250, {}},                            // through two corners
        {75, 250, 175, 50, {}},                            // three intersections at (100,200)
        {210, 150, 150, 210, {"M 160 200", "V 200 160"}},  // cuts the corner (200,200)
        {150, 260, 260, 150, {}},                          // passes the corner outside
    };
    for (const Case &c : cases) {
        events.clear();
        clip_move(c.x1, c.y1);
        clip_vector(c.x2, c.y2);
        EXPECT_EQ(events, c.drawn) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
        EXPECT_EQ(move_pos_x, c.x2);
        EXPECT_EQ(move_pos_y, c.y2);
    }
    EXPECT_EQ(clip_point(99, 201), 1 | 8);
    EXPECT_EQ(clip_point(201, 99), 2 | 4);
    EXPECT_EQ(clip_point(100, 200), 0);
}

// A line across a covered box is broken exactly at the box's cell borders.
TEST_F(Renderer3d, HiddenLinesStopAtCoveredCells) {
    init_hidden_line_removal();
    reset_hidden_line_removal();
    hidden_cover_box(140, 100, 159, 200);
    EXPECT_TRUE(hidden_cell_covered(140, 150));
    EXPECT_TRUE(hidden_cell_covered(159, 150));
    EXPECT_FALSE(hidden_cell_covered(139, 150));
    EXPECT_FALSE(hidden_cell_covered(160, 150));
    hidden_active = true;
    clip_move(180, 150);  // drawn from the right: the walk still goes left to right
    clip_vector(110, 150);
    const std::vector<std::string> want = {"M 110 150", "V 140 150", "M 160 150", "V 180 150"};
    EXPECT_EQ(events, want);
    events.clear();
    // Wholly inside the covered box: only the first move.
    clip_move(145, 120);
    clip_vector(155, 180);
    EXPECT_EQ(events, std::vector<std::string>{"M 145 120"});
    events.clear();
    // suppressMove only affects the plain path.
    hidden_active = false;
    suppressMove = true;
    clip_move(110, 110);
    clip_vector(120, 110);
    suppressMove = false;
    EXPECT_EQ(events, std::vector<std::string>{"V 120 110"});
}

std::unique_ptr<surface_plot> square_surface(double z00, double z10, double z01, double z11) {
    auto sp = std::make_unique<surface_plot>();
    sp->kind = kind_function_3d;
    sp->style = STYLE_LINES;
    sp->line_type = 4;
    sp->is_grid = true;
    // Two rows of two points; the list holds the first row first.
    auto row1 = std::make_unique<iso_curve>();
    auto row0 = std::make_unique<iso_curve>();
    row0->points.resize(2);
    row1->points.resize(2);
    row0->capacity = row0->count = row1->capacity = row1->count = 2;
    const double z[2][2] = {{z00, z10}, {z01, z11}};
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 2; c++) {
            plot_point &p = (r == 0 ? row0 : row1)->points[static_cast<size_t>(c)];
            p.state = in_range;
            p.x = static_cast<float>(c == 0 ? -0.25 : 0.25);
            p.y = static_cast<float>(r == 0 ? -0.25 : 0.25);
            p.z = static_cast<float>(z[r][c]);
        }
    row0->next = std::move(row1);
    sp->iso_curves = std::move(row0);
    return sp;
}

std::vector<std::string> linetypes() {
    std::vector<std::string> r;
    for (auto &e : events)
        if (e[0] == 'L') r.push_back(e);
    return r;
}

// Seen from above a quadrilateral shows its upper face (its own line type), mirrored on the
// screen its lower face (the next line type).
TEST_F(Renderer3d, FaceOrientationChoosesTheLineType) {
    auto sp = square_surface(0, 0, 0, 0);
    init_hidden_line_removal();
    hidden_active = true;
    plot3d_hidden(sp.get(), 1);
    EXPECT_EQ(linetypes(), (std::vector<std::string>{"L 4", "L 4"}));
    EXPECT_TRUE(hidden_cell_covered(150, 150));
    // The corners +-0.25 map to 150 -+ 25.
    EXPECT_NE(std::find(events.begin(), events.end(), "M 125 125"), events.end());

    term_hidden_line_removal();
    events.clear();
    mat_scale(1, -1, 1, trans_mat);
    init_hidden_line_removal();
    plot3d_hidden(sp.get(), 1);
    EXPECT_EQ(linetypes(), (std::vector<std::string>{"L 4", "L 5"}));
}

// A second, farther quadrilateral wholly behind the first draws nothing at all.
TEST_F(Renderer3d, ElementBehindANearerOneIsSkipped) {
    auto near = square_surface(0.5, 0.5, 0.5, 0.5);
    near->next = square_surface(-0.5, -0.5, -0.5, -0.5);
    near->next->line_type = 7;
    // Depth grows with z: the identity view looks down the z axis.
    init_hidden_line_removal();
    hidden_active = true;
    plot3d_hidden(near.get(), 2);
    int vectors = 0;
    for (auto &e : events) vectors += e[0] == 'V';
    EXPECT_EQ(vectors, 4);
    EXPECT_EQ(std::count(events.begin(), events.end(), "L 7"), 1);  // only while building nodes
}

// A data file's missing value leaves a hole: no element through its point is drawn, while
// a function's undefined sample is still drawn where it was stored.
TEST_F(Renderer3d, MissingDataPointLeavesAHole) {
    auto vectors = [] {
        int n = 0;
        for (auto &e : events) n += e[0] == 'V';
        return n;
    };
    for (bool data : {false, true}) {
        auto sp = square_surface(0, 0, 0, 0);
        sp->kind = data ? kind_data_3d : kind_function_3d;
        sp->rows_read = 2;
        sp->iso_curves->points[1].state = undefined_point;
        events.clear();
        init_hidden_line_removal();
        hidden_active = true;
        plot3d_hidden(sp.get(), 1);
        EXPECT_EQ(vectors(), data ? 0 : 4) << (data ? "data" : "function");
        EXPECT_EQ(hidden_cell_covered(150, 150), !data);
        term_hidden_line_removal();
    }
}

// A grid surface of line type 4 through the given points, row by row, each (x, y, z).
std::unique_ptr<surface_plot>
grid_surface(const std::vector<std::vector<std::array<double, 3>>> &rows) {
    auto sp = std::make_unique<surface_plot>();
    sp->kind = kind_function_3d;
    sp->style = STYLE_LINES;
    sp->line_type = 4;
    sp->is_grid = true;
    std::unique_ptr<iso_curve> *link = &sp->iso_curves;
    for (const auto &row : rows) {
        auto ic = std::make_unique<iso_curve>();
        ic->points.resize(row.size());
        ic->capacity = ic->count = static_cast<int>(row.size());
        for (size_t i = 0; i < row.size(); i++) {
            plot_point &p = ic->points[i];
            p.state = in_range;
            p.x = static_cast<float>(row[i][0]);
            p.y = static_cast<float>(row[i][1]);
            p.z = static_cast<float>(row[i][2]);
        }
        *link = std::move(ic);
        link = &(*link)->next;
    }
    return sp;
}

// A quadrilateral whose first corner lies far behind but which rises in front of a flat one
// it overlaps is drawn first: the flat one's left edge, under it, stays hidden, and its own
// right edge is drawn whole across the flat one.
TEST_F(Renderer3d, ElementReachingNearestIsDrawnFirst) {
    auto rising = grid_surface(
        {{{-0.25, -0.25, -0.5}, {0.25, -0.25, 0.9}}, {{-0.25, 0.25, 0.9}, {0.25, 0.25, 0.9}}});
    rising->next = grid_surface({{{0, -0.2, 0}, {0.45, -0.2, 0}}, {{0, 0.2, 0}, {0.45, 0.2, 0}}});
    rising->next->line_type = 7;
    init_hidden_line_removal();
    hidden_active = true;
    plot3d_hidden(rising.get(), 2);
    // The rising square spans 125..175 both ways; the flat one x 150..195, y 130..170.
    const auto it = std::find(events.begin(), events.end(), "M 175 125");
    ASSERT_NE(it, events.end());
    ASSERT_NE(it + 1, events.end());
    EXPECT_EQ(*(it + 1), "V 175 175");
    for (auto &e : events) EXPECT_NE(e.rfind("V 150 ", 0), 0u) << e;
}

// A square seen from above, and behind it a folded-over element (its lower face, the face
// the picture hides) whose right side reaches out nearer than the square but whose left
// side lies under it: the square comes first, and the folded element's left edge (x 160,
// inside the square's 125..175) stays hidden.
TEST_F(Renderer3d, ElementShowingTheHiddenFaceGoesByItsFarthestCorner) {
    auto front = grid_surface(
        {{{-0.25, -0.25, 0.5}, {0.25, -0.25, 0.5}}, {{-0.25, 0.25, 0.5}, {0.25, 0.25, 0.5}}});
    front->next =
        grid_surface({{{0.1, -0.1, -1}, {0.1, 0.1, -1}}, {{0.45, -0.1, 0.9}, {0.45, 0.1, 0.9}}});
    front->next->line_type = 7;
    init_hidden_line_removal();
    hidden_active = true;
    plot3d_hidden(front.get(), 2);
    const auto types = linetypes();
    // Built in 4 and 7; the square in 4, the folded element in its lower type 8.
    EXPECT_EQ(types, (std::vector<std::string>{"L 4", "L 7", "L 4", "L 8"}));
    for (auto &e : events) {
        EXPECT_NE(e, "V 160 160");
        EXPECT_NE(e, "V 160 140");
    }
}

// Around a node that the nearest element shows from above, a farther element folded over
// (its lower face) and then a twisted one: the twisted one continues the face the node
// shows, not the farther element's.
TEST_F(Renderer3d, TwistedElementContinuesTheNearestFace) {
    // Row 0 then 1 then 2; the middle node (0, 0) is the nearest, level with the folded
    // element, so all three go in the order they were built. Elements: (0,0) plain, (0,1)
    // folded back over it and sticking out below, (1,0) a bow tie.
    auto sp = grid_surface({{{-0.2, -0.2, 0}, {0, -0.2, 1}, {-0.1, -0.3, 1}},
                            {{-0.2, 0, 0}, {0, 0, 1}, {-0.1, 0, 1}},
                            {{0, 0.2, 0}, {-0.2, 0.2, 0}, {-0.1, 0.2, 0}}});
    init_hidden_line_removal();
    hidden_active = true;
    plot3d_hidden(sp.get(), 1);
    const auto types = linetypes();
    ASSERT_GE(types.size(), 4u);
    // Built in 4; the plain element in 4, the folded one in 5, the bow tie back in 4.
    EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 4),
              (std::vector<std::string>{"L 4", "L 4", "L 5", "L 4"}));
}

}  // namespace

namespace {

// An element reaching out of the plot area at top and bottom: its clipped outline visits only
// its side columns, and marking must not take the unvisited ones for a broken outline.
TEST_F(Renderer3d, ElementReachingOutOfTheAreaMarksWhatItReached) {
    auto sp = square_surface(0, 0, 0, 0);
    mat_scale(1, 3, 1, trans_mat);  // x 125..175, y 75..225
    init_hidden_line_removal();
    hidden_active = true;
    EXPECT_NO_THROW(plot3d_hidden(sp.get(), 1));
    EXPECT_TRUE(hidden_cell_covered(125, 150));
    EXPECT_TRUE(hidden_cell_covered(175, 150));
}

}  // namespace

namespace {

// A linespoints mark on the last row or column is drawn with a quadrilateral that has it as a
// corner, in that quadrilateral's face type, even when its own node is nearer than the
// quadrilateral's first corner.
TEST_F(Renderer3d, LinespointsMarksComeWithTheirQuadrilateral) {
    auto sp = square_surface(0, 0, 0.5, 0);  // corner D (row 1, column 0) is the nearest
    sp->style = STYLE_LINESPOINTS;
    sp->point_type = 3;
    mat_scale(1, -1, 1, trans_mat);  // mirrored: the lower face, line type 5
    init_hidden_line_removal();
    hidden_active = true;
    plot3d_hidden(sp.get(), 1);
    // A (125,175), B (175,175), C (175,125), D (125,125); each edge walked left to right.
    const std::vector<std::string> want = {
        "L 4",         "L 5",         "M 125 175",   "V 175 175",  "M 175 175",
        "V 175 125",   "M 125 125",   "V 175 125",   "M 125 125",  "V 125 175",
        "P 125 175 3", "P 175 175 3", "P 175 125 3", "P 125 125 3"};
    EXPECT_EQ(events, want);
}

template <class V>
struct kept {
    V &ref;
    V old;
    explicit kept(V &r) : ref(r), old(std::move(r)) {}
    ~kept() { ref = std::move(old); }
};

// The settings a whole picture reads, restored afterwards; the constructor gives a plain
// picture: side view at a quarter size, no tics, border, key, texts or contours.
struct picture_settings {
    kept<float> a{surface_rot_x}, b{surface_rot_z}, c{surface_scale}, d{surface_zscale}, e{xsize},
        f{ysize};
    kept<bool> g{xtics}, h{ytics}, i{ztics}, j{grid}, k{draw_border}, l{draw_surface}, m{hidden3d},
        n{polar}, o{parametric}, p{timedate}, q{tic_in}, r{is_log_z}, s{label_contours};
    kept<int> t{draw_contour}, u{key}, v{zticdef.kind};
    kept<std::string> w{title}, x{xlabel}, y{ylabel}, z{zlabel}, zf{zformat};
    kept<std::unique_ptr<user_label>> labels{first_label};
    kept<std::unique_ptr<user_arrow>> arrows{first_arrow};
    picture_settings() {
        // Seen from the side: z runs up the device, one view unit 142 device units.
        surface_rot_x = 90;
        surface_rot_z = 0;
        surface_scale = 0.5;
        surface_zscale = 1;
        xsize = ysize = 1;
        xtics = ytics = ztics = grid = draw_border = hidden3d = polar = parametric = false;
        timedate = is_log_z = label_contours = false;
        draw_surface = tic_in = true;
        draw_contour = 0;
        key = 0;
        title.clear();
        xlabel.clear();
        ylabel.clear();
        zlabel.clear();
        zformat = "%g";
        zticdef.kind = TIC_COMPUTED;
    }
};

// Plain drawing widens the z range of the tics by every point it draws, undefined ones too
// (they are drawn at their stored z of 0).
TEST_F(Renderer3d, UndefinedPointsWidenTheZTics) {
    picture_settings keep;
    ztics = true;
    auto sp = square_surface(2, 3, 2.5, 0);
    sp->iso_curves->next->points[1].state = undefined_point;
    draw_3dplot(sp.get(), 1, -0.25, 0.25, -0.25, 0.25, 1, 3);
    // z 0..3: l = log10 3, p = 0, n = 3 <= 5: a step of 0.5 from 0; without the undefined
    // point the tics would start at 1.
    auto has_text = [](const std::string &s) {
        return std::any_of(events.begin(), events.end(), [&](const std::string &ev) {
            return ev[0] == 'T' && ev.size() > s.size() &&
                   ev.compare(ev.size() - s.size() - 1, s.size() + 1, " " + s) == 0;
        });
    };
    EXPECT_TRUE(has_text("0"));
    EXPECT_TRUE(has_text("0.5"));
    EXPECT_TRUE(has_text("3"));
}

// A data point with a missing value is not drawn: its row breaks there, and it moves no tic.
// The same surface as a function draws the point at its stored z. Points in style points
// count the marks.
TEST_F(Renderer3d, MissingDataPointsAreNotDrawn) {
    picture_settings keep;
    auto count = [](char kind) {
        return std::count_if(events.begin(), events.end(),
                             [&](const std::string &ev) { return ev[0] == kind; });
    };
    for (int kind : {kind_function_3d, kind_data_3d}) {
        SCOPED_TRACE(kind);
        auto sp = square_surface(1, 2, 3, 3);
        sp->kind = kind;
        sp->style = STYLE_POINTS;
        sp->point_type = 0;
        sp->iso_curves->points[1].state = undefined_point;
        events.clear();
        draw_3dplot(sp.get(), 1, -0.25, 0.25, -0.25, 0.25, 1, 3);
        EXPECT_EQ(count('P'), kind == kind_data_3d ? 3 : 4);
    }
}

// With contour labels each new level takes the next line type and its own key entry below the
// surface's; the surface's title is not repeated for its contours.
TEST_F(Renderer3d, LabelledContourLevelsTakeTheNextLineTypes) {
    picture_settings keep;
    key = -1;
    label_contours = true;
    draw_contour = 1;
    auto sp = square_surface(1, 3, 1, 3);
    sp->title = "s";
    std::unique_ptr<contour_line> *tail = &sp->contours;
    for (double level : {1.5, 2.5}) {
        auto cl = std::make_unique<contour_line>();
        cl->points.resize(2);
        cl->count = 2;
        for (int i = 0; i < 2; i++) {
            cl->points[static_cast<size_t>(i)].x = static_cast<float>(i == 0 ? -0.25 : 0.25);
            cl->points[static_cast<size_t>(i)].y = 0;
            cl->points[static_cast<size_t>(i)].z = static_cast<float>(level);
        }
        cl->new_level = 1;
        cl->label = level == 1.5 ? "1" : "2";
        *tail = std::move(cl);
        tail = &(*tail)->next;
    }
    draw_3dplot(sp.get(), 1, -0.25, 0.25, -0.25, 0.25, 1, 3);
    // Key x = 970 - 10 - 5 * 10 = 910, key y = 974 - 10 - 10 = 954; without right
    // justification each text starts its length in characters to the left.
    std::vector<std::string> got;
    for (auto &e : events)
        if (e[0] == 'L' || e[0] == 'T') got.push_back(e);
    const std::vector<std::string> want = {"L -2", "L 0",         "L 4", "T 900 954 s", "L 5",
                                           "L 5",  "T 900 944 1", "L 6", "T 900 934 2", "L -2"};
    EXPECT_EQ(got, want);
}

}  // namespace

namespace {

int justify_all(int) { return 1; }

// The texts a picture writes, with where each starts.
std::vector<std::pair<std::string, int>> picture_texts() {
    std::vector<std::pair<std::string, int>> r;
    for (auto &e : events)
        if (e[0] == 'T') {
            const size_t a = e.find(' ', 2), b = e.find(' ', a + 1);
            r.emplace_back(e.substr(b + 1), std::stoi(e.substr(2, a - 2)));
        }
    return r;
}

// Whether a tic label is written goes by its place: a terminal that cannot justify, whose
// labels start left of their places and so left of the plot area, writes the same labels as
// one that can, each starting within the picture.
TEST_F(Renderer3d, LabelsThatCannotBeJustifiedAreWrittenByTheirPlace) {
    picture_settings keep;
    surface_rot_x = 60;
    surface_rot_z = 30;
    surface_scale = 1;
    xtics = ytics = ztics = true;
    auto sp = square_surface(-100, 0, 0, 100);
    // Wide characters, as on a small raster: with 30 the z labels would start left of 0.
    for (int h : {20, 30}) {
        SCOPED_TRACE(h);
        term_tbl[0].h_char = static_cast<unsigned>(h);
        auto texts_of = [&](int (*justify)(int)) {
            term_tbl[0].justify_text = justify;
            events.clear();
            draw_3dplot(sp.get(), 1, -0.25, 0.25, -0.25, 0.25, -100, 100);
            std::vector<std::string> r;
            for (auto &[text, x] : picture_texts()) {
                EXPECT_GE(x, 0) << text;
                EXPECT_LE(x + h * static_cast<int>(text.size()), 1000) << text;
                r.push_back(text);
            }
            return r;
        };
        const auto justified = texts_of(justify_all);
        EXPECT_NE(std::find(justified.begin(), justified.end(), "-100"), justified.end());
        EXPECT_EQ(texts_of(rec_justify), justified);
    }
}

}  // namespace
