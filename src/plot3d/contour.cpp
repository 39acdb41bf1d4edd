// Contour generation: the grid is cut into triangles, each level's crossing points are chained
// from triangle to triangle, and every chain is emitted as it is, as a cubic spline or as a
// B-spline, in pieces of at most 99 points.
#include "plot3d/contour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/memory_guard.h"
#include "core/util.h"

namespace {

// Turns a grid of iso-curves into a list of contour lines, one level at a time. contour() has
// contour_tracer build its vertices, edges and triangles once, then marks the edges that each
// level inside the z range crosses and walks them into chains. put_contour sends each chain, raw
// or smoothed, to a line_builder, which puts the finished pieces at the head of the list, where
// contour() labels the newest. The edges' active flags, their count and the two search cursors are
// state shared by the tracing methods and must be reset before each level.
constexpr int MAX_POINTS_PER_CNTR = 100;
// Serves both as the tolerance of fuzzy_equal and as the step back from the end of the B-spline
// parameter range.
constexpr double EPSILON = 1e-5;
constexpr double SHIFT_Z = 3.0106e-4;  // keeps the traced level off grid vertices
// Smoothing of one chain may emit at most this many points (a huge "points" setting would
// otherwise exhaust memory before anything is drawn).
constexpr double MAX_SMOOTHED_POINTS = 1e7;

// The product is taken in double, so large counts cannot overflow it. 1000 segments at 10000
// points each give exactly 1e7 and still pass.
void check_smoothed_size(size_t segments, int num_approx_pts) {
    if (static_cast<double>(segments) * num_approx_pts > MAX_SMOOTHED_POINTS)
        int_error("too many contour points: lower 'set cntrparam points'", WITHOUT_CARET);
}

enum { INTERP_NOTHING = 0, INTERP_CUBIC = 1, APPROX_BSPLINE = 2 };
// How contour() picks its levels; a value other than the last two is treated as automatic.
enum { LEVELS_AUTO = 0, LEVELS_INCREMENTAL = 1, LEVELS_DISCRETE = 2 };
enum { ACTIVE = 1, INACTIVE = 2 };

struct contour_vertex {
    double x, y, z;
};
// Triangles and vertices are referred to by index, which stays valid when their vectors grow.
// active is set anew for every level, boundary once when all triangles are linked.
struct contour_edge {
    int poly[2] = {-1, -1};  // -1: no triangle on that side (grid boundary)
    int vertex[2] = {0, 0};
    int active = INACTIVE;
    bool boundary = false;
};
struct contour_poly {
    int edge[3];
};

template <class V>
void reserve_for(V &v, size_t n, const char *what) {
    // The size is worked out in double, where a huge n cannot wrap round, and checked before
    // reserve() is tried.
    ensure_memory(double(n) * sizeof(typename V::value_type), what);
    with_memory(what, [&] { v.reserve(n); });
}

bool fuzzy_equal(double a, double b) {
    // The difference is relative to a, except near zero, where it is absolute. With b = 0, a =
    // 5e-6 counts as equal and a = 2e-5 does not.
    if (std::fabs(a) > EPSILON) return std::fabs((a - b) / a) < EPSILON;
    return std::fabs(a - b) < EPSILON;
}

// Collects output points and cuts them into contour_line records.
class line_builder {
public:
    line_builder(double level, std::unique_ptr<contour_line> *list, growth_guard *guard = nullptr)
        : level_(level), list_(list), guard_(guard) {
        crnt_cntr_.reserve(MAX_POINTS_PER_CNTR);
    }

    void add_cntr_point(double x, double y) {
        // A piece is closed when a 100th point arrives. A chain of 200 points becomes pieces of
        // points 1 to 99, 99 to 197 and 197 to 200.
        if (crnt_cntr_.size() >= MAX_POINTS_PER_CNTR - 1) {
            // The next piece starts at the last emitted point, so that the pieces join.
            cntr_struct last = crnt_cntr_.back();
            end_crnt_cntr();
            crnt_cntr_.push_back(last);
        }
        crnt_cntr_.push_back({x, y});
    }

    void end_crnt_cntr() {
        // A chain that gave no points, such as one too short to smooth, leaves no record.
        if (crnt_cntr_.empty()) return;
        std::unique_ptr<contour_line> cl(new (std::nothrow) contour_line);
        if (!cl) out_of_memory("trelvix_contour");
        with_memory("contour coords", [&] { cl->points.resize(crnt_cntr_.size()); });
        for (size_t i = 0; i < crnt_cntr_.size(); i++) {
            plot_point &p = cl->points[i];
            p.state = in_range;
            p.x = static_cast<float>(crnt_cntr_[i].x);
            p.y = static_cast<float>(crnt_cntr_[i].y);
            p.z = static_cast<float>(level_);
        }
        cl->count = static_cast<int>(crnt_cntr_.size());
        if (guard_)
            guard_->add(double(sizeof(contour_line)) +
                        double(crnt_cntr_.size()) * double(sizeof(plot_point)));
        // Each record goes to the head, so the list runs from the newest piece to the oldest, and
        // the pieces of one chain stand in reverse order.
        cl->next = std::move(*list_);
        *list_ = std::move(cl);
        crnt_cntr_.clear();
    }

private:
    double level_;
    std::unique_ptr<contour_line> *list_;
    growth_guard *guard_;
    std::vector<cntr_struct> crnt_cntr_;
};

void put_contour_nothing(const std::vector<cntr_struct> &p, line_builder &out) {
    for (const cntr_struct &c : p) out.add_cntr_point(c.x, c.y);
}

// --- cubic spline ------------------------------------------------------------------------

// The tangent at p[0] from the first (up to) three points, walking by step.
void tangent_from(const std::vector<cntr_struct> &p, long first, long step, double *tx,
                  double *ty) {
    // Needs at least two points. With step 1 the walk starts at the front, with step -1 at the
    // back, where first is the last index.
    const cntr_struct &p1 = p[static_cast<size_t>(first)];
    const cntr_struct &p2 = p[static_cast<size_t>(first + step)];
    if (p.size() == 2) {
        *tx = 0.3 * (p2.x - p1.x);
        *ty = 0.3 * (p2.y - p1.y);
        return;
    }
    const cntr_struct &p3 = p[static_cast<size_t>(first + 2 * step)];
    double dx1 = p2.x - p1.x, dy1 = p2.y - p1.y;
    double dx2 = p3.x - p2.x, dy2 = p3.y - p2.y;
    // The result is a tenth of the first segment's length times its direction, less a tenth of the
    // second's direction. Two unit steps in a straight line give 0.1 * (1 - 0.1) = 0.09 along it.
    double l1 = std::hypot(dx1, dy1), l2 = std::hypot(dx2, dy2);
    // A repeated point has no direction; it adds nothing rather than dividing by zero.
    double u1x = l1 > 0 ? dx1 / l1 : 0, u1y = l1 > 0 ? dy1 / l1 : 0;
    double u2x = l2 > 0 ? dx2 / l2 : 0, u2y = l2 > 0 ? dy2 / l2 : 0;
    *tx = 0.1 * l1 * (u1x - 0.1 * u2x);
    *ty = 0.1 * l1 * (u1y - 0.1 * u2y);
}

void calc_tangent(const std::vector<cntr_struct> &p, bool closed, double *tx1, double *ty1,
                  double *tx2, double *ty2) {
    const long n = static_cast<long>(p.size());
    tangent_from(p, 0, 1, tx1, ty1);
    // Walking backwards yields a vector that points back into the chain; its sign is turned so
    // that both tangents follow the direction of the chain.
    tangent_from(p, n - 1, -1, tx2, ty2);
    *tx2 = -*tx2;
    *ty2 = -*ty2;
    if (closed) {
        // A closed chain ends on the point it began with, so both ends share the mean tangent and
        // the loop has no kink there.
        double mx = (*tx1 + *tx2) / 2, my = (*ty1 + *ty2) / 2;
        *tx1 = *tx2 = mx;
        *ty1 = *ty2 = my;
    }
}

// Solves the tridiagonal system a (sub), b (diagonal), c (super) with right side d in place;
// false when a pivot is exactly 0.
bool solve_tri_diag(std::vector<double> &a, std::vector<double> &b, std::vector<double> &c,
                    std::vector<double> &d, std::vector<double> &x) {
    // Forward elimination overwrites b and d, then back substitution fills x, which must already
    // hold n elements. a[0] and the last c are not read.
    const size_t n = b.size();
    for (size_t i = 1; i < n; i++) {
        if (b[i - 1] == 0) return false;
        double f = a[i] / b[i - 1];
        b[i] -= f * c[i - 1];
        d[i] -= f * d[i - 1];
    }
    if (b[n - 1] == 0) return false;
    x[n - 1] = d[n - 1] / b[n - 1];
    // The test comes before the decrement, so the unsigned index runs from n - 2 down to 0 without
    // wrapping.
    for (size_t i = n - 1; i-- > 0;) x[i] = (d[i] - c[i] * x[i + 1]) / b[i];
    return true;
}

// Derivatives along a uniform parameter on [0, 1] with both end derivatives fixed.
bool prepare_spline_interp(const std::vector<double> &v, double t1, double t2, double h,
                           std::vector<double> &deriv) {
    const size_t n = v.size();
    std::vector<double> a, b, c, d;
    reserve_for(a, n, "contour tri_diag");
    reserve_for(b, n, "contour tri_diag");
    reserve_for(c, n, "contour tri_diag");
    reserve_for(d, n, "contour tri_diag2");
    a.assign(n, 0);
    b.assign(n, 0);
    c.assign(n, 0);
    d.assign(n, 0);
    // The first and last rows only pin the end derivatives to t1 and t2.
    b[0] = 1;
    d[0] = t1;
    b[n - 1] = 1;
    d[n - 1] = t2;
    // Each inner row makes the second derivative continuous at point i. For values 0, 1, 2 with h
    // = 0.5 and both end slopes 2, the row reads 1 + 2d + 1 = 6, so d = 2, the slope of the
    // straight line.
    for (size_t i = 1; i + 1 < n; i++) {
        a[i] = h;
        b[i] = 4 * h;
        c[i] = h;
        d[i] = 3 * ((v[i + 1] - v[i]) + (v[i] - v[i - 1]));
    }
    return solve_tri_diag(a, b, c, d, deriv);
}

// Weights of one sample: h0 and h1 for the two end points, h2 and h3 for the tangents there.
// Halfway along a segment they are 0.5, 0.5, 0.125 and -0.125.
struct hermit_row {
    double h0, h1, h2, h3;
};

std::vector<hermit_row> calc_hermit_table(int num_approx_pts) {
    std::vector<hermit_row> table;
    reserve_for(table, static_cast<size_t>(num_approx_pts) + 1, "contour hermit table");
    // Both ends are included, so the table has num_approx_pts + 1 rows. It depends only on that
    // count and is shared by all segments of a chain.
    for (int k = 0; k <= num_approx_pts; k++) {
        double s = static_cast<double>(k) / num_approx_pts;
        table.push_back({(2 * s + 1) * (s - 1) * (s - 1), (3 - 2 * s) * s * s,
                         s * (s - 1) * (s - 1), s * s * (s - 1)});
    }
    return table;
}

// Shortens a tangent longer than a third of the chord to exactly a third, so that the curve
// cannot loop between two close points.
void limit_tangent(double *dx, double *dy, double chord) {
    double len = std::hypot(*dx, *dy);
    // A chord of 3 cuts a tangent of length 2 to length 1. The second test prevents a division by
    // zero when chord and tangent are both zero.
    if (len > chord / 3 && len > 0) {
        double f = chord / 3 / len;
        *dx *= f;
        *dy *= f;
    }
}

void hermit_interp(const cntr_struct &p0, const cntr_struct &p1, double d0x, double d0y, double d1x,
                   double d1y, const std::vector<hermit_row> &table, line_builder &out) {
    double chord = std::hypot(p1.x - p0.x, p1.y - p0.y);
    limit_tangent(&d0x, &d0y, chord);
    limit_tangent(&d1x, &d1y, chord);
    // Row 0 would repeat p0, which the caller or the previous segment has already emitted.
    for (size_t k = 1; k < table.size(); k++) {
        const hermit_row &r = table[k];
        out.add_cntr_point(r.h0 * p0.x + r.h1 * p1.x + r.h2 * d0x + r.h3 * d1x,
                           r.h0 * p0.y + r.h1 * p1.y + r.h2 * d0y + r.h3 * d1y);
        if ((k & 1023) == 0) check_interrupt();
    }
}

void put_contour_cubic(const std::vector<cntr_struct> &p, bool closed, int num_approx_pts,
                       line_builder &out) {
    const size_t n = p.size();
    // One point has no segment, and n - 1 is a divisor below.
    if (n < 2) return;
    check_smoothed_size(n - 1, num_approx_pts);
    double tx1, ty1, tx2, ty2;
    calc_tangent(p, closed, &tx1, &ty1, &tx2, &ty2);
    // The whole chain is one parameter interval from 0 to 1, with point i at i * h whatever the
    // distance between points.
    const double h = 1.0 / static_cast<double>(n - 1);
    std::vector<double> xs, ys, dx, dy;
    reserve_for(xs, n, "contour c_s_intr");
    reserve_for(ys, n, "contour c_s_intr");
    reserve_for(dx, n, "contour c_s_intr");
    reserve_for(dy, n, "contour c_s_intr");
    for (const cntr_struct &c : p) {
        xs.push_back(c.x);
        ys.push_back(c.y);
    }
    dx.assign(n, 0);
    dy.assign(n, 0);
    // x and y are solved as separate functions of the same parameter, so the chain may turn back
    // on itself in either direction.
    if (!prepare_spline_interp(xs, tx1, tx2, h, dx))
        int_error("Cannt interpolate X using complete splines", WITHOUT_CARET);
    if (!prepare_spline_interp(ys, ty1, ty2, h, dy))
        int_error("Cannt interpolate Y using complete splines", WITHOUT_CARET);
    std::vector<hermit_row> table = calc_hermit_table(num_approx_pts);
    out.add_cntr_point(p[0].x, p[0].y);
    for (size_t i = 0; i + 1 < n; i++) {
        // The derivatives are per unit of the whole chain, while the table runs from 0 to 1 within
        // each segment. With 5 points h is 0.25, so a derivative of 8 becomes 2 per segment.
        hermit_interp(p[i], p[i + 1], dx[i] * h, dy[i] * h, dx[i + 1] * h, dy[i + 1] * h, table,
                      out);
    }
}

// --- B-spline ----------------------------------------------------------------------------

double fetch_knot(bool closed, long n, long p, long i) {
    // Closed chains use evenly spaced knots. Open ones repeat the end knots so that the curve
    // starts at the first point: for n = 5 and p = 3, knots 0 to 3 are 0, knot 4 is 1 and knots 5
    // to 8 are 2.
    if (closed) return static_cast<double>(i);
    if (i <= p) return 0;
    return static_cast<double>(std::min(i, n) - p);
}

// de Boor's recursion over the control points j - p .. j for t in [knot(j), knot(j + 1)).
cntr_struct eval_bspline(double t, const std::vector<cntr_struct> &ctl, bool closed, long n, long p,
                         long j, std::vector<cntr_struct> &d) {
    for (long r = 0; r <= p; r++) d[static_cast<size_t>(r)] = ctl[static_cast<size_t>(j - p + r)];
    for (long r = 1; r <= p; r++) {
        // i runs downwards because d[k] is blended with d[k - 1] from the previous round, which
        // must not be overwritten yet.
        for (long i = j; i >= j - p + r; i--) {
            double ti = fetch_knot(closed, n, p, i);
            double tn = fetch_knot(closed, n, p, i + p + 1 - r);
            // Repeated knots leave an interval of no length; alpha is then 0 instead of a division
            // by zero.
            double alpha = tn > ti ? (t - ti) / (tn - ti) : 0;
            size_t k = static_cast<size_t>(i - (j - p));
            d[k].x = (1 - alpha) * d[k - 1].x + alpha * d[k].x;
            d[k].y = (1 - alpha) * d[k - 1].y + alpha * d[k].y;
        }
    }
    return d[static_cast<size_t>(p)];
}

void put_contour_bspline(const std::vector<cntr_struct> &p, bool closed, int num_approx_pts,
                         int bspline_order, line_builder &out) {
    if (p.size() < 2) return;
    long n = static_cast<long>(p.size());
    // bspline_order is already a degree here, one below the user's order. A short chain lowers it:
    // 3 points allow at most degree 2.
    long deg = std::max<long>(0, std::min<long>(bspline_order, n - 1));
    std::vector<cntr_struct> ctl;
    reserve_for(ctl, static_cast<size_t>(n + deg), "contour b_spline");
    ctl = p;
    // A closed chain of 5 points at degree 3 gains its points 1, 2 and 3 again and goes on with n
    // = 8.
    if (closed) {
        // The loop's last point repeats its first, so the wrap continues with the second.
        for (long i = 1; i <= deg; i++)
            ctl.push_back(p[static_cast<size_t>(i % (n - 1 > 0 ? n - 1 : 1))]);
        n += deg;
    }
    // n - deg is the number of knot spans, each of which gets num_approx_pts samples.
    check_smoothed_size(static_cast<size_t>(n - deg), num_approx_pts);
    std::vector<cntr_struct> work(static_cast<size_t>(deg) + 1);
    const double t_start = fetch_knot(closed, n, deg, deg);
    const double t_end = fetch_knot(closed, n, deg, n);
    // Sampled by index rather than by repeated addition, so the count never drifts.
    const int64_t total = static_cast<int64_t>(n - deg) * num_approx_pts;
    for (int64_t k = 0; k < total; k++) {
        if ((k & 1023) == 0) check_interrupt();
        double t = t_start + static_cast<double>(k) / num_approx_pts;
        // The last span is open at its end, so a t that rounding lifts to t_end is moved just
        // below it.
        if (!(t < t_end)) t = t_end - EPSILON;
        // Spans have length 1, so the whole part of the offset counts them. With n = 5, degree 3
        // and 10 samples per span, k = 15 gives t = 1.5 and j = 4. The clamp keeps j - deg to j
        // within the control points.
        long j = deg + static_cast<long>(std::floor(t - t_start));
        j = std::clamp(j, deg, n - 1);
        cntr_struct c = eval_bspline(t, ctl, closed, n, deg, j, work);
        out.add_cntr_point(c.x, c.y);
    }
}

void put_contour(const std::vector<cntr_struct> &chain, bool closed, int kind, int num_approx_pts,
                 int bspline_order, line_builder &out) {
    switch (kind) {
    case INTERP_CUBIC: put_contour_cubic(chain, closed, num_approx_pts, out); break;
    case APPROX_BSPLINE:
        put_contour_bspline(chain, closed, num_approx_pts, bspline_order, out);
        break;
    default: put_contour_nothing(chain, out); break;
    }
    // Closing the piece here keeps the next chain from being joined to this one.
    out.end_crnt_cntr();
}

// --- triangulation and tracing -----------------------------------------------------------

class contour_tracer {
public:
    // Set by gen_triangle from the vertices; contour() spaces and filters its levels by them.
    double z_min = 0, z_max = 0;

    // The grid rows become vertices, edges and triangles; false when there is no cell.
    bool gen_triangle(int num_isolines, iso_curve *iso_lines) {
        if (num_isolines < 2 || !iso_lines) return false;
        const int m = iso_lines->count;
        if (m < 2) return false;
        int rows = 0;
        // Rows are counted rather than taken from num_isolines, since the list may be shorter;
        // rows beyond num_isolines are ignored. Equal lengths are required because neighbouring
        // rows are paired by index.
        for (iso_curve *ic = iso_lines; ic && rows < num_isolines; ic = ic->next.get()) {
            if (ic->count != m) int_error("contour: grid rows differ in length", WITHOUT_CARET);
            rows++;
        }
        if (rows < 2) return false;
        const size_t cells = static_cast<size_t>(rows - 1) * static_cast<size_t>(m - 1);
        reserve_for(vertices_, static_cast<size_t>(rows) * static_cast<size_t>(m),
                    "contour vertex");
        // The terms are the edges along the rows, a diagonal and a vertical per cell, and the
        // first vertical of each band. 3 rows of 4 points give 9 + 12 + 2 = 23 edges and 12
        // triangles.
        reserve_for(edges_,
                    static_cast<size_t>(rows) * static_cast<size_t>(m - 1) + 2 * cells +
                        static_cast<size_t>(rows - 1),
                    "contour edge");
        reserve_for(polys_, 2 * cells, "contour poly");
        reserve_for(edge_order_, edges_.capacity(), "contour edge");

        std::vector<size_t> group_start;  // edge groups in creation order
        size_t prev_row_vertex = 0, prev_row_edge = 0;
        bool first = true;
        int r = 0;
        for (iso_curve *ic = iso_lines; ic && r < rows; ic = ic->next.get(), r++) {
            check_interrupt();
            size_t row_vertex = vertices_.size();
            gen_vertices(ic, m, first);
            first = false;
            size_t band_edge = edges_.size();
            if (r > 0) {
                // The band's edges are created before the row's own, and the triangles after both,
                // since gen_polys finds edges by their offset from these starts.
                group_start.push_back(band_edge);
                gen_edges_middle(prev_row_vertex, row_vertex, m);
            }
            size_t row_edge = edges_.size();
            group_start.push_back(row_edge);
            gen_edges(row_vertex, m);
            if (r > 0) gen_polys(prev_row_edge, band_edge, row_edge, m);
            prev_row_vertex = row_vertex;
            prev_row_edge = row_edge;
        }
        // The edge list runs from the last row's edges back down to the first row's.
        group_start.push_back(edges_.size());
        // Groups are taken last to first, but edges within a group keep their order. The end mark
        // pushed above closes the last group. This order decides at which edge each chain starts.
        for (size_t g = group_start.size() - 1; g-- > 0;)
            for (size_t e = group_start[g]; e < group_start[g + 1]; e++)
                edge_order_.push_back(static_cast<int>(e));
        // This must wait until every triangle is linked, because an edge's second side may be
        // filled by a later band.
        for (contour_edge &e : edges_) e.boundary = e.poly[0] < 0 || e.poly[1] < 0;
        return true;
    }

    // Traces every chain of one level and hands each to emit.
    template <class F>
    void gen_contours(double z, F emit) {
        // The flags left by the previous level are all inactive or out of date, and the cursors
        // only move forward, so both are reset before tracing.
        update_all_edges(z);
        test_boundary_ = true;
        boundary_cursor_ = 0;
        inner_cursor_ = 0;
        std::vector<cntr_struct> chain;
        bool closed = false;
        // Each pass either retires its start edge or sets the count to zero, so the loop ends. A
        // chain that fails is dropped, and the edges it used stay inactive.
        while (num_active_ > 0) {
            check_interrupt();
            if (gen_one_contour(z, chain, &closed)) emit(chain, closed);
        }
    }

private:
    std::vector<contour_vertex> vertices_;
    std::vector<contour_edge> edges_;
    std::vector<contour_poly> polys_;
    std::vector<int> edge_order_;
    long num_active_ = 0;
    bool test_boundary_ = true;
    size_t boundary_cursor_ = 0, inner_cursor_ = 0;

    void gen_vertices(iso_curve *ic, int m, bool first) {
        for (int i = 0; i < m; i++) {
            const plot_point &p = ic->points[static_cast<size_t>(i)];
            contour_vertex v{p.x, p.y, p.z};
            // Extremes start at the first point: a fixed start value would be wrong for
            // surfaces lying wholly beyond it.
            if (first && i == 0) {
                z_min = z_max = v.z;
            } else {
                if (v.z < z_min) z_min = v.z;
                if (v.z > z_max) z_max = v.z;
            }
            vertices_.push_back(v);
        }
    }

    void add_edge(size_t a, size_t b) {
        contour_edge e;
        e.vertex[0] = static_cast<int>(a);
        e.vertex[1] = static_cast<int>(b);
        edges_.push_back(e);
    }

    void gen_edges(size_t row_vertex, int m) {
        for (int i = 0; i + 1 < m; i++) add_edge(row_vertex + i, row_vertex + i + 1);
    }

    // V0, then for each cell the diagonal D_i and the vertical V_{i+1}.
    void gen_edges_middle(size_t prev, size_t row, int m) {
        // gen_polys relies on this layout: within a band, vertical i is at offset 2i and diagonal
        // i at 2i + 1.
        add_edge(row, prev);
        for (int i = 0; i + 1 < m; i++) {
            add_edge(prev + i, row + i + 1);
            add_edge(row + i + 1, prev + i + 1);
        }
    }

    void link(int edge, int poly) {
        contour_edge &e = edges_[static_cast<size_t>(edge)];
        // poly[0] is filled first, so a boundary edge has its only triangle there and -1 in
        // poly[1].
        if (e.poly[0] < 0)
            e.poly[0] = poly;
        else
            e.poly[1] = poly;
    }

    void add_poly(int e0, int e1, int e2) {
        int id = static_cast<int>(polys_.size());
        polys_.push_back({{e0, e1, e2}});
        link(e0, id);
        link(e1, id);
        link(e2, id);
    }

    void gen_polys(size_t prev_row_edge, size_t band_edge, size_t row_edge, int m) {
        for (int i = 0; i + 1 < m; i++) {
            int v_i = static_cast<int>(band_edge + 2 * i);
            int d_i = static_cast<int>(band_edge + 2 * i + 1);
            int v_next = static_cast<int>(band_edge + 2 * i + 2);
            int p_i = static_cast<int>(prev_row_edge + i);
            int n_i = static_cast<int>(row_edge + i);
            // The diagonal splits the cell: this triangle lies on the previous row's side, the
            // next on the current row's, and both share d_i.
            add_poly(d_i, p_i, v_next);
            add_poly(v_i, d_i, n_i);
        }
    }

    void update_all_edges(double z) {
        num_active_ = 0;
        for (contour_edge &e : edges_) {
            double az = vertices_[static_cast<size_t>(e.vertex[0])].z;
            double bz = vertices_[static_cast<size_t>(e.vertex[1])].z;
            // Both ends count as inside, so an edge lying flat at z is active too, though
            // update_cntr_pt gives no point for it. A NaN end fails the comparisons and leaves the
            // edge inactive.
            if ((az >= z && z >= bz) || (bz >= z && z >= az)) {
                e.active = ACTIVE;
                num_active_++;
            } else {
                e.active = INACTIVE;
            }
        }
    }

    void deactivate(contour_edge &e) {
        // An edge may be retired twice, as the start of a closed chain is; the test keeps
        // num_active_ exact.
        if (e.active == ACTIVE) {
            e.active = INACTIVE;
            num_active_--;
        }
    }

    // Crossing of level z with the edge; false when it falls on an end vertex.
    bool update_cntr_pt(const contour_edge &e, double z, cntr_struct *pt) const {
        const contour_vertex &a = vertices_[static_cast<size_t>(e.vertex[0])];
        const contour_vertex &b = vertices_[static_cast<size_t>(e.vertex[1])];
        if (b.z == a.z) return false;  // a flat edge has no single crossing
        // t is the fraction of the way from a to b: ends at 2 and 4 with z = 2.5 give t = 0.25, so
        // the point is three parts a and one part b.
        double t = (z - a.z) / (b.z - a.z);
        if (!std::isfinite(t) || fuzzy_equal(t, 1) || fuzzy_equal(t, 0)) return false;
        pt->x = (1 - t) * a.x + t * b.x;
        pt->y = (1 - t) * a.y + t * b.y;
        return true;
    }

    bool gen_one_contour(double z, std::vector<cntr_struct> &chain, bool *closed) {
        // Edges only ever turn inactive within a level, so the searches resume where the last
        // one stopped.
        if (test_boundary_) {
            // Lines that reach the grid's edge are traced first, from end to end. Started from an
            // inner edge, such a line would never return to its start.
            while (boundary_cursor_ < edge_order_.size()) {
                const contour_edge &e = edges_[static_cast<size_t>(edge_order_[boundary_cursor_])];
                if (e.active == ACTIVE && e.boundary) break;
                boundary_cursor_++;
            }
            if (boundary_cursor_ < edge_order_.size()) {
                *closed = false;
                return trace_contour(edge_order_[boundary_cursor_], false, z, chain);
            }
            // No boundary edge can become active again in this level, so later calls go straight
            // to the inner edges.
            test_boundary_ = false;
        }
        while (inner_cursor_ < edge_order_.size()) {
            const contour_edge &e = edges_[static_cast<size_t>(edge_order_[inner_cursor_])];
            if (e.active == ACTIVE && !e.boundary) break;
            inner_cursor_++;
        }
        if (inner_cursor_ < edge_order_.size()) {
            *closed = true;
            return trace_contour(edge_order_[inner_cursor_], true, z, chain);
        }
        // No start edge is left, and a zero count ends the loop in gen_contours.
        num_active_ = 0;
        return false;
    }

    bool trace_contour(int start, bool closed, double z, std::vector<cntr_struct> &chain) {
        chain.clear();
        contour_edge &s = edges_[static_cast<size_t>(start)];
        // A closed walk recognises its start edge by its still being active; whatever the walk
        // does, the start edge ends inactive so that no start is tried twice.
        if (!closed) deactivate(s);
        bool ok = walk(start, closed, z, chain);
        deactivate(s);
        return ok;
    }

    bool walk(int start, bool closed, double z, std::vector<cntr_struct> &chain) {
        cntr_struct pt;
        if (!update_cntr_pt(edges_[static_cast<size_t>(start)], z, &pt)) return false;
        chain.push_back(pt);
        int cur = start;
        int from_poly = -1;
        for (;;) {
            const contour_edge &ce = edges_[static_cast<size_t>(cur)];
            // Leaves through the side it did not come from. At the start from_poly is -1, so
            // poly[0] is taken when there is one.
            int poly = ce.poly[0] >= 0 && ce.poly[0] != from_poly ? ce.poly[0] : ce.poly[1];
            if (poly < 0 || poly == from_poly) return false;
            int next = -1;
            // If both other edges are active, the later one in the triangle's list is followed.
            for (int k = 0; k < 3; k++) {
                int e = polys_[static_cast<size_t>(poly)].edge[k];
                if (e != cur && edges_[static_cast<size_t>(e)].active == ACTIVE) next = e;
            }
            if (next < 0) return false;
            contour_edge &ne = edges_[static_cast<size_t>(next)];
            // Retired before the crossing is tested, so an edge is not entered twice and the walk
            // must end, even when the test fails.
            deactivate(ne);
            if (!update_cntr_pt(ne, z, &pt)) return false;
            chain.push_back(pt);
            // A closed walk has now added the start edge's crossing a second time, so its chain
            // ends on its first point, as calc_tangent and the B-spline wrap expect.
            if ((closed && next == start) || ne.boundary) return true;
            from_poly = poly;
            cur = next;
        }
    }
};

}  // namespace

void contour_chain_lines(const std::vector<cntr_struct> &chain, bool closed, double z, int kind,
                         int points, int order, std::unique_ptr<contour_line> *list) {
    line_builder out(z, list);
    // At least one sample per segment is needed, since the smoothers divide by the count. order -
    // 1 turns the order into a degree.
    put_contour(chain, closed, kind, std::max(1, points), order - 1, out);
}

std::unique_ptr<contour_line> contour(int num_isolines, iso_curve *iso_lines, int levels,
                                      int points, int kind, int order, int kind_of_levels,
                                      const double *level_values) {
    std::unique_ptr<contour_line> contour_list;
    const int num_approx_pts = std::max(1, points);
    const int bspline_order = order - 1;
    contour_tracer tracer;
    if (!tracer.gen_triangle(num_isolines, iso_lines)) return contour_list;

    // Dividing by levels + 1 puts automatic levels inside the range, not on its ends: 0 to 10 with
    // 4 levels gives dz = 2 and the levels 2, 4, 6 and 8. The sum is done in double so that the
    // largest int cannot overflow.
    const double dz = (tracer.z_max - tracer.z_min) / (static_cast<double>(levels) + 1);
    const double shift = SHIFT_Z * dz;
    // Only a level traced inside the z range crosses an edge; the others are skipped without
    // walking the grid (a count of them can be the whole int range).
    auto inside = [&](double level) {
        const double traced = level + shift;
        return traced >= tracer.z_min && traced <= tracer.z_max;
    };
    long long first = 0, last = static_cast<long long>(levels) - 1;
    if (kind_of_levels == LEVELS_INCREMENTAL && levels > 0) {
        const double start = level_values[0], incr = level_values[1];
        // Solves start + k * incr + shift for k at both ends of the z range; a negative incr
        // reverses them, hence the swap. For z from 0 to 10, start 0, incr 2 and 100 levels, k is
        // narrowed to 0 to 6, and inside() then drops 5 and 6.
        double a = (tracer.z_min - shift - start) / incr, b = (tracer.z_max - shift - start) / incr;
        if (a > b) std::swap(a, b);
        // One more on each side absorbs the rounding; inside() decides.
        a = std::floor(a) - 1;
        b = std::ceil(b) + 1;
        if (!(a <= b)) return contour_list;  // NaN: an empty or undefined surface
        // The bounds are limited before the cast, because a double beyond the integer's range must
        // not be converted. A range wholly past the last level leaves first above last, and
        // nothing is traced.
        first = a > double(first) ? static_cast<long long>(std::min(a, double(last) + 1)) : first;
        last = b < double(last) ? static_cast<long long>(std::max(b, -1.0)) : last;
    } else if (kind_of_levels == LEVELS_DISCRETE) {
        last = std::min<long long>(last, MAX_DISCRETE_LEVELS - 1);
    }
    // Each level inside the range gives at least one line of two points: a count whose lines
    // cannot all be held is refused before any is traced.
    const double at_least = double(sizeof(contour_line)) + 2.0 * double(sizeof(plot_point));
    if (last >= first) ensure_memory(double(last - first + 1) * at_least, "contour levels");
    growth_guard guard("contour levels");

    double level = tracer.z_min;
    for (long long k = first; k <= last; k++) {
        if ((k & 1023) == 0) check_interrupt();
        switch (kind_of_levels) {
        case LEVELS_INCREMENTAL: level = level_values[0] + double(k) * level_values[1]; break;
        case LEVELS_DISCRETE: level = level_values[k]; break;
        // A running sum, so the loop must pass through every k from 0; only the incremental mode
        // raises first.
        default: level += dz; break;
        }
        if (!inside(level)) continue;
        contour_line *before = contour_list.get();
        // Lines are stored at the nominal level, while tracing uses the shifted one.
        line_builder out(level, &contour_list, &guard);
        tracer.gen_contours(level + shift, [&](const std::vector<cntr_struct> &chain, bool closed) {
            put_contour(chain, closed, kind, num_approx_pts, bspline_order, out);
        });
        // A changed head means that this level gave at least one line. Only that newest record
        // gets the mark and the label.
        if (contour_list.get() != before) {
            char text[32];
            std::snprintf(text, sizeof text, "%8.3g", level);
            contour_list->new_level = 1;
            contour_list->label.assign(text,
                                       std::min<size_t>(std::strlen(text), CONTOUR_LABEL_LIMIT));
        }
        const long long done = k - first + 1;
        // True at 16, 32, 64 and so on, so the memory needed for all levels is projected from
        // those done only a few times.
        if ((done & (done - 1)) == 0 && done >= 16)
            guard.project(double(done), double(last - first + 1));
    }
    return contour_list;
}
