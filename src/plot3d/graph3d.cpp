// The 3D renderer: the view transformation and plot area, title, labels and arrows, the base
// plane with its corner posts, tics and axis labels, then the surfaces, their key entries and
// contour lines (the line primitive and hidden-line removal are in hidden.cpp).
#include "plot3d/graph3d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/utf8.h"
#include "core/util.h"
#include "plot2d/graphics.h"
#include "settings/format.h"
#include "term/term.h"

namespace g3d {

transform_matrix trans_mat;
double x_min3d, x_max3d, y_min3d, y_max3d, z_min3d, z_max3d;
double real_z_min3d, real_z_max3d;
double xscale3d, yscale3d, zscale3d;
int xleft, xright, ybot, ytop, xmiddle, ymiddle, xscaler, yscaler;
double min_sx_ox, min_sx_oy, min_sy_ox, min_sy_oy;

namespace {

constexpr double DEG2RAD = 0.017453292519943295;
constexpr int MAX_TICS = 10000;
// Projected coordinates are signed ints; a quarter of the device range keeps sums of a few
// of them from overflowing.
constexpr double DEV_LIMIT = DEVICE_MAX / 4;

const char *const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const day_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

int H() { return static_cast<int>(current_term().h_char); }
int V() { return static_cast<int>(current_term().v_char); }
// Text widths count characters, not bytes: a UTF-8 label takes one cell per character.
int len_of(const std::string &s) {
    return static_cast<int>(std::min<size_t>(utf8_length(s.c_str()), 1u << 20));
}

int to_dev(double d) {
    if (!(d == d)) return 0;
    return static_cast<int>(std::clamp(std::trunc(d), -DEV_LIMIT, DEV_LIMIT));
}

void put_text(int64_t x, int64_t y, const std::string &s) {
    current_term().put_text(device_coord(x), device_coord(y), s.c_str());
}

// The picture's width, which texts that the terminal cannot justify are kept within.
int64_t picture_width = 0;

// A text placed at (x, y), written when that place lies in the plot area. A terminal that
// cannot justify has it start at START, left of its place and maybe of the area or the
// picture: it is written all the same, moved in to lie within the picture (START keeps a
// character's gap to the tic, which the move may take).
void area_text(int x, int y, int64_t start, const std::string &text) {
    if (start == x) {
        clip_put_text(x, y, text);
        return;
    }
    if (clip_point(x, y)) return;
    put_text(text_start_within(start, len_of(text), picture_width), y, text);
}

[[noreturn]] void render_error(const std::string &msg) {
    term_end_picture();
    int_error(msg, WITHOUT_CARET);
}

}  // namespace

// ---- Matrices ----

void mat_unit(transform_matrix m) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) m[i][j] = i == j ? 1.0 : 0.0;
}

void mat_trans(double tx, double ty, double tz, transform_matrix m) {
    mat_unit(m);
    m[3][0] = tx;
    m[3][1] = ty;
    m[3][2] = tz;
}

void mat_scale(double sx, double sy, double sz, transform_matrix m) {
    mat_unit(m);
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
}

void mat_rot_x(double angle, transform_matrix m) {
    const double c = std::cos(angle * DEG2RAD), s = std::sin(angle * DEG2RAD);
    mat_unit(m);
    m[1][1] = c;
    m[1][2] = -s;
    m[2][1] = s;
    m[2][2] = c;
}

void mat_rot_y(double angle, transform_matrix m) {
    const double c = std::cos(angle * DEG2RAD), s = std::sin(angle * DEG2RAD);
    mat_unit(m);
    m[0][0] = c;
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
}

void mat_rot_z(double angle, transform_matrix m) {
    const double c = std::cos(angle * DEG2RAD), s = std::sin(angle * DEG2RAD);
    mat_unit(m);
    m[0][0] = c;
    m[0][1] = -s;
    m[1][0] = s;
    m[1][1] = c;
}

void mat_mult(transform_matrix result, transform_matrix a, transform_matrix b) {
    transform_matrix t;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            t[i][j] = 0;
            for (int k = 0; k < 4; k++) t[i][j] += a[i][k] * b[k][j];
        }
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) result[i][j] = t[i][j];
}

// ---- Mapping ----

void map3d_xy(double x, double y, double z, int *xt, int *yt) {
    const double X = (x - x_min3d) * xscale3d - 1.0;
    const double Y = (y - y_min3d) * yscale3d - 1.0;
    const double Z = (z - z_min3d) * zscale3d - 1.0;
    const transform_matrix &m = trans_mat;
    double r[2];
    for (int i = 0; i < 2; i++) r[i] = m[3][i] + X * m[0][i] + Y * m[1][i] + Z * m[2][i];
    double w = m[3][3] + X * m[0][3] + Y * m[1][3] + Z * m[2][3];
    if (w == 0) w = 1e-05;
    *xt = to_dev(r[0] * xscaler / w) + xmiddle;
    *yt = to_dev(r[1] * yscaler / w) + ymiddle;
}

int map3d_z(double x, double y, double z) {
    const double X = (x - x_min3d) * xscale3d - 1.0;
    const double Y = (y - y_min3d) * yscale3d - 1.0;
    const double Z = (z - z_min3d) * zscale3d - 1.0;
    const transform_matrix &m = trans_mat;
    const double r = m[3][2] + X * m[0][2] + Y * m[1][2] + Z * m[2][2];
    double w = m[3][3] == 0 ? 1e-05 : m[3][3];
    w += X * m[0][3] + Y * m[1][3] + Z * m[2][3];
    return to_dev(r * 16384 / w);
}

void boundary3d(int scaling) {
    const term_entry &t = current_term();
    const int64_t h = t.h_char, v = t.v_char, ht = t.h_tic;
    const double W = scaling ? t.xmax : std::trunc(static_cast<double>(t.xmax) * xsize);
    const double Hh = scaling ? t.ymax : std::trunc(static_cast<double>(t.ymax) * ysize);
    const int64_t left = 2 * h + ht;
    picture_width = static_cast<int64_t>(std::min(W, DEV_LIMIT));
    const int64_t right = picture_width - 2 * h - ht;
    const int64_t bot = (5 * v) / 2 + 1;
    const int64_t top = static_cast<int64_t>(std::min(Hh, DEV_LIMIT)) - (5 * v) / 2 - 1;
    if (right <= left || top <= bot)
        render_error("plot area is empty: the picture is too small for its margins");
    xleft = static_cast<int>(left);
    xright = static_cast<int>(right);
    ybot = static_cast<int>(bot);
    ytop = static_cast<int>(top);
    xmiddle = (xright + xleft) / 2;
    ymiddle = (ytop + ybot) / 2;
    xscaler = static_cast<int>((int64_t{xright} - xleft) * 3 / 5);
    yscaler = static_cast<int>((int64_t{ytop} - ybot) * 3 / 5);
}

double make_3dtics(double tmin, double tmax, char axis, bool logscale, double base) {
    int x1, y1, x2, y2;
    if (axis == 'x') {
        map3d_xy(tmin, 0, 0, &x1, &y1);
        map3d_xy(tmax, 0, 0, &x2, &y2);
    } else if (axis == 'y') {
        map3d_xy(0, tmin, 0, &x1, &y1);
        map3d_xy(0, tmax, 0, &x2, &y2);
    } else {
        map3d_xy(0, 0, tmin, &x1, &y1);
        map3d_xy(0, 0, tmax, &x2, &y2);
    }
    const double ddx = static_cast<double>(x1) - x2, ddy = static_cast<double>(y1) - y2;
    if (ddx * ddx + ddy * ddy < 9.0 * H() * H()) return -1;
    const double r = std::fabs(tmin - tmax);
    if (!(r > 0) || !std::isfinite(r)) return -1;
    const double l = std::clamp(std::log10(r), -400.0, 400.0);
    int p = static_cast<int>(l);
    if (l < 0) p--;
    if (logscale) {
        const double step = dbl_raise(base, p);
        return step < 1 ? 1 : step;
    }
    const double n = std::pow(10.0, l - p);
    return n > 5 ? std::pow(10.0, p) : 0.5 * std::pow(10.0, p);
}

namespace {

// ---- Tics ----

const std::string empty_label;

// The label text of a tic at place (plot units), from format (the axis format when null).
std::string tic_text(const std::string *format, const std::string &axis_format, double place,
                     bool is_log, double base) {
    const std::string &fmt = format ? *format : axis_format;
    if (fmt.empty()) return std::string();
    return safe_format(fmt, is_log ? std::pow(base, place) : place);
}

void xytick(bool is_x, double place, const std::string *format, double spacing, double ticscale,
            double pos) {
    const int L = to_dev(current_term().h_tic * ticscale);
    if (std::fabs(place) < 0.01 * spacing) place = 0;
    if (is_x ? !between(place, x_min3d, x_max3d) : !between(place, y_min3d, y_max3d)) return;
    int bx, by, tx, ty;
    if (is_x) {
        map3d_xy(place, pos, z_min3d, &bx, &by);
        map3d_xy(place, (y_min3d + y_max3d) / 2, z_min3d, &tx, &ty);
    } else {
        map3d_xy(pos, place, z_min3d, &bx, &by);
        map3d_xy((x_min3d + x_max3d) / 2, place, z_min3d, &tx, &ty);
    }
    if (bx == tx && by == ty) return;
    const double len = std::hypot(static_cast<double>(tx) - bx, static_cast<double>(ty) - by);
    const double ux = (tx - bx) / len, uy = (ty - by) / len;
    int ax, ay;
    clip_move(bx, by);
    if (tic_in) {
        clip_vector(bx + to_dev(L * ux), by + to_dev(L * uy));
        ax = bx - to_dev(3 * L * ux);
        ay = by - to_dev(3 * L * uy);
    } else {
        clip_vector(bx - to_dev(L * ux), by - to_dev(L * uy));
        ax = bx - to_dev(4 * L * ux);
        ay = by - to_dev(4 * L * uy);
    }
    const std::string text = is_x ? tic_text(format, xformat, place, is_log_x, base_log_x)
                                  : tic_text(format, yformat, place, is_log_y, base_log_y);
    int64_t start = ax;
    if (std::fabs(ux) < 0.001) {
        if (!current_term().justify_text(1)) start -= len_of(text) * H() / 2;
    } else if (ux > 0) {
        if (!current_term().justify_text(2)) start -= len_of(text) * H();
    } else {
        current_term().justify_text(0);
    }
    area_text(ax, ay, start, text);
}

// Places of ztick are not range-tested: the z axis line ends at the last tic.
void ztick(double place, const std::string *format, double spacing, double ticscale, double xpos,
           double ypos) {
    const int L = to_dev(current_term().h_tic * ticscale);
    if (std::fabs(place) < 0.01 * spacing) place = 0;
    int bx, by;
    map3d_xy(xpos, ypos, place, &bx, &by);
    clip_move(bx, by);
    int ax;
    if (tic_in) {
        clip_vector(bx + L, by);
        ax = bx - L;
    } else {
        clip_vector(bx - L, by);
        ax = bx - 2 * L;
    }
    const std::string text = tic_text(format, zformat, place, is_log_z, base_log_z);
    int64_t start = ax;
    if (!current_term().justify_text(2)) start -= (len_of(text) + 1) * H();
    area_text(ax, by, start, text);
}

struct axis_view {
    char name;
    double lo, hi;  // limits in plot units, either order
    bool is_log;
    double base, log_base_log;
    double pos1, pos2;  // where the tics stand (x: y; y: x; z: x and y)
};

void tick(const axis_view &a, double place, const std::string *format, double spacing,
          double ticscale) {
    if (a.name == 'z')
        ztick(place, format, spacing, ticscale, a.pos1, a.pos2);
    else
        xytick(a.name == 'x', place, format, spacing, ticscale, a.pos1);
}

void draw_computed_tics(const axis_view &a, double start, double step, double end) {
    const double endp = end + 0.01 * step;
    const int ibase = a.is_log ? static_cast<int>(std::min(a.base, 1000.0)) : 0;
    double t = start;
    int drawn = 0;
    for (int n = 0; t <= endp && n < MAX_TICS && drawn < MAX_TICS; n++) {
        check_interrupt();
        tick(a, t, nullptr, step, 1.0);
        drawn++;
        if (a.is_log && step == 1.0 && ibase > 2)
            for (int i = 2; i < ibase && drawn < MAX_TICS; i++, drawn++)
                tick(a, t + std::log(static_cast<double>(i)) / a.log_base_log, &empty_label, step,
                     0.5);
        if (!(step > 0)) break;
        const double next = t + step;
        if (next == t) break;
        t = next;
    }
}

void draw_series_tics(const axis_view &a, double start, double incr, double end) {
    const double umin = a.is_log ? std::pow(a.base, a.lo) : a.lo;
    const double umax = a.is_log ? std::pow(a.base, a.hi) : a.hi;
    const double larger = std::max(umin, umax);
    end = end == SCALE_LIMIT ? larger : std::min(end, larger);
    const double step = a.is_log ? std::log(incr) / a.log_base_log : incr;
    const double widen = 0.01 * std::fabs(step);
    const double plo = std::min(a.lo, a.hi) - widen, phi = std::max(a.lo, a.hi) + widen;
    double v = start;
    for (int n = 0; v <= end && n < MAX_TICS; n++) {
        check_interrupt();
        if (!a.is_log || v > 0) {
            const double place = a.is_log ? std::log(v) / a.log_base_log : v;
            if (plo <= place && place <= phi) tick(a, place, nullptr, step, 1.0);
        }
        if (!(incr > 0)) break;
        const double next = v + incr;
        if (next == v) break;
        v = next;
    }
}

void draw_set_tics(const axis_view &a, const tic_mark *mark) {
    const double spacing = (std::max(a.lo, a.hi) - std::min(a.lo, a.hi)) / 10;
    for (int n = 0; mark && n < MAX_TICS; mark = mark->next.get(), n++) {
        if (a.is_log && !(mark->position > 0)) continue;
        const double place = a.is_log ? std::log(mark->position) / a.log_base_log : mark->position;
        const double near = 0.01 * spacing;
        if (between(place, a.lo, a.hi) || std::fabs(place - a.lo) < near ||
            std::fabs(place - a.hi) < near)
            tick(a, place, mark->label ? &*mark->label : nullptr, spacing, 1.0);
    }
}

void draw_name_tics(const axis_view &a, bool months) {
    const double lim = 1e15;
    double first = std::ceil(std::clamp(std::min(a.lo, a.hi), -lim, lim));
    const double last = std::trunc(std::clamp(std::max(a.lo, a.hi), -lim, lim));
    const long long f = static_cast<long long>(first), l = static_cast<long long>(last);
    long long step = (l - f) / (months ? 12 : 14);
    if (step < 1) step = 1;
    int n = 0;
    for (long long i = f; i <= l && n < MAX_TICS; i += step, n++) {
        check_interrupt();
        const std::string name =
            months ? month_names[(((i - 1) % 12) + 12) % 12] : day_names[((i % 7) + 7) % 7];
        tick(a, static_cast<double>(i), &name, static_cast<double>(step), 1.0);
    }
}

void draw_axis_tics(const axis_view &a, const tic_definition &def, double step,
                    const char *defname) {
    switch (def.kind) {
    case TIC_COMPUTED: {
        const double lo = std::min(a.lo, a.hi), hi = std::max(a.lo, a.hi);
        draw_computed_tics(a, std::floor(lo / step) * step, step, std::ceil(hi / step) * step);
        break;
    }
    case TIC_SERIES: draw_series_tics(a, def.start, def.increment, def.end); break;
    case TIC_USER: draw_set_tics(a, def.first_mark.get()); break;
    case TIC_MONTH: draw_name_tics(a, true); break;
    case TIC_DAY: draw_name_tics(a, false); break;
    default: render_error(strprintf("unknown tic type in %s in do_3dplot", defname));
    }
}

// ---- The base ----

// Device positions of the two tracked corners; unset until the first corner arrives.
bool extrema_set;
int sx_dev_x, sx_dev_y, sy_dev_x, sy_dev_y;

void update_extrema_pts(int ix, int iy, double x, double y) {
    if (!extrema_set || ix < sx_dev_x - 2 || (std::abs(ix - sx_dev_x) <= 2 && iy < sx_dev_y)) {
        sx_dev_x = ix;
        sx_dev_y = iy;
        min_sx_ox = x;
        min_sx_oy = y;
    }
    if (!extrema_set || iy < sy_dev_y - 2 || (std::abs(iy - sy_dev_y) <= 2 && ix > sy_dev_x)) {
        sy_dev_x = ix;
        sy_dev_y = iy;
        min_sy_ox = x;
        min_sy_oy = y;
    }
    extrema_set = true;
}

void base_line(double x1, double y1, double x2, double y2, bool track) {
    int ax, ay, bx, by;
    map3d_xy(x1, y1, z_min3d, &ax, &ay);
    map3d_xy(x2, y2, z_min3d, &bx, &by);
    clip_move(ax, ay);
    clip_vector(bx, by);
    if (track) {
        update_extrema_pts(ax, ay, x1, y1);
        update_extrema_pts(bx, by, x2, y2);
    }
}

int grid_rows(const surface_plot *plot) {
    return plot->kind == kind_data_3d ? plot->rows_read : iso_samples_2;
}

// Start, step and count of the grid lines along one axis.
void grid_family(const tic_definition &def, bool tics_on, double lo, double hi, int n,
                 double *start, double *step, int *count) {
    if (tics_on && def.kind == TIC_SERIES && def.increment > 0) {
        const double end = def.end == SCALE_LIMIT ? std::max(lo, hi) : def.end;
        const double k = std::round((end - def.start) / def.increment + 1);
        *start = def.start;
        *step = def.increment;
        *count = k >= 1 ? static_cast<int>(std::min(k, static_cast<double>(MAX_TICS))) : 0;
        return;
    }
    *start = lo;
    *count = std::clamp(n, 0, MAX_TICS);
    *step = *count > 1 ? (hi - lo) / (*count - 1) : 0;
}

void draw_parametric_grid(const surface_plot *plot) {
    const bool data_grid = plot->kind == kind_data_3d && plot->is_grid;
    const int nx = data_grid && plot->iso_curves ? plot->iso_curves->count : iso_samples_1;
    const int ny = data_grid ? plot->rows_read : iso_samples_2;
    if (!grid || !plot->is_grid) {
        setlinestyle(-2);
        base_line(x_min3d, y_min3d, x_max3d, y_min3d, true);
        base_line(x_max3d, y_min3d, x_max3d, y_max3d, true);
        base_line(x_max3d, y_max3d, x_min3d, y_max3d, true);
        base_line(x_min3d, y_max3d, x_min3d, y_min3d, true);
        return;
    }
    double start, step;
    int count;
    grid_family(yticdef, ytics, y_min3d, y_max3d, ny, &start, &step, &count);
    for (int k = 0; k < count; k++) {
        setlinestyle(k == 0 || k == count - 1 ? -2 : -1);
        const double y = start + k * step;
        base_line(x_min3d, y, x_max3d, y, true);
    }
    grid_family(xticdef, xtics, x_min3d, x_max3d, nx, &start, &step, &count);
    for (int k = 0; k < count; k++) {
        setlinestyle(k == 0 || k == count - 1 ? -2 : -1);
        const double x = start + k * step;
        base_line(x, y_min3d, x, y_max3d, true);
    }
}

void corner_post(const plot_point &p, bool untested) {
    int bx, by, tx, ty;
    map3d_xy(p.x, p.y, z_min3d, &bx, &by);
    map3d_xy(p.x, p.y, p.z, &tx, &ty);
    const bool saved = hidden_active;
    if (untested) hidden_active = false;
    clip_move(bx, by);
    clip_vector(tx, ty);
    hidden_active = saved;
}

void draw_non_param_grid(const surface_plot *plot) {
    const int n = grid_rows(plot);
    std::vector<const iso_curve *> curves;
    for (const iso_curve *ic = plot->iso_curves.get(); ic; ic = ic->next.get())
        curves.push_back(ic);
    const int total = static_cast<int>(curves.size());
    if (total == 0) return;
    auto outer = [&](int i) { return i == 0 || i == n - 1 || i == n || i == total - 1; };
    auto edge = [&](int i) {
        if (i < 0 || i >= total) return;
        const iso_curve *ic = curves[static_cast<size_t>(i)];
        const int cnt = std::min(ic->count, static_cast<int>(ic->points.size()));
        if (cnt <= 0) return;
        const plot_point &a = ic->points[0], &b = ic->points[static_cast<size_t>(cnt - 1)];
        const bool out = !grid || outer(i);
        setlinestyle(out ? -2 : -1);
        base_line(a.x, a.y, b.x, b.y, false);
        if (!out) return;
        if (draw_surface) {
            const bool a_nearer = map3d_z(a.x, a.y, 0) > map3d_z(b.x, b.y, 0);
            corner_post(a, hidden_active && a_nearer);
            corner_post(b, hidden_active && !a_nearer);
        }
        int ax, ay, bx, by;
        map3d_xy(a.x, a.y, z_min3d, &ax, &ay);
        map3d_xy(b.x, b.y, z_min3d, &bx, &by);
        update_extrema_pts(ax, ay, a.x, a.y);
        update_extrema_pts(bx, by, b.x, b.y);
    };
    if (!grid) {
        edge(0);
        edge(n - 1);
        edge(n);
        edge(total - 1);
    } else {
        for (int i = 0; i < total; i++) edge(i);
    }
    // Only rows are stored (hidden-line removal, data grids): the column edges join the first
    // row to the last.
    if (total <= n && n >= 1 && n <= total) {
        const iso_curve *first = curves[0], *last = curves[static_cast<size_t>(n - 1)];
        const int cnt = std::min({first->count, last->count, static_cast<int>(first->points.size()),
                                  static_cast<int>(last->points.size())});
        for (int i = 0; i < cnt; i++) {
            const bool end = i == 0 || i == cnt - 1;
            if (!grid && !end) continue;
            setlinestyle(end ? -2 : -1);
            const plot_point &a = first->points[static_cast<size_t>(i)],
                             &b = last->points[static_cast<size_t>(i)];
            base_line(a.x, a.y, b.x, b.y, false);
        }
    }
}

void axis_label(const std::string &text, double x, double y, double z, int xoff, int yoff) {
    int X, Y;
    map3d_xy(x, y, z, &X, &Y);
    X += xoff * H();
    Y += yoff * V();
    int64_t start = X;
    if (!current_term().justify_text(1)) start -= len_of(text) * H() / 2;
    area_text(X, Y, start, text);
}

void draw_bottom_grid(const surface_plot *plot, double z_lo, double z_hi) {
    const double xstep = make_3dtics(x_min3d, x_max3d, 'x', is_log_x, base_log_x);
    const double ystep = make_3dtics(y_min3d, y_max3d, 'y', is_log_y, base_log_y);
    const double zstep = make_3dtics(z_lo, z_hi, 'z', is_log_z, base_log_z);
    if (draw_border) {
        if (!parametric && plot->is_grid)
            draw_non_param_grid(plot);
        else
            draw_parametric_grid(plot);
    }
    setlinestyle(-2);
    const bool z_shown = draw_surface || draw_contour == 2 || draw_contour == 3;
    if (xtics && xstep > 0)
        draw_axis_tics({'x', x_min3d, x_max3d, is_log_x, base_log_x, log_base_log_x, min_sy_oy, 0},
                       xticdef, xstep, "xticdef");
    if (ytics && ystep > 0)
        draw_axis_tics({'y', y_min3d, y_max3d, is_log_y, base_log_y, log_base_log_y, min_sy_ox, 0},
                       yticdef, ystep, "yticdef");
    if (ztics && zstep > 0 && z_shown) {
        const axis_view a{'z',        z_lo,           z_hi,      is_log_z,
                          base_log_z, log_base_log_z, min_sx_ox, min_sx_oy};
        if (zticdef.kind == TIC_COMPUTED) {
            const double lo = std::min(z_lo, z_hi), hi = std::max(z_lo, z_hi);
            const double start = std::floor(lo / zstep) * zstep,
                         end = std::ceil(hi / zstep) * zstep;
            draw_computed_tics(a, start, zstep, end);
            const double endp = end + 0.01 * zstep;
            double top = std::min(endp, z_hi);
            if (is_log_z) top += zstep;
            setlinestyle(-2);
            int bx, by, tx, ty;
            map3d_xy(min_sx_ox, min_sx_oy, z_min3d, &bx, &by);
            map3d_xy(min_sx_ox, min_sx_oy, top, &tx, &ty);
            clip_move(bx, by);
            clip_vector(tx, ty);
            setlinestyle(-1);
        } else {
            draw_axis_tics(a, zticdef, zstep, "zticdef");
        }
    }
    if (!xlabel.empty()) {
        const double d =
            std::fabs(min_sy_oy - y_min3d) < 0.001 ? y_max3d - y_min3d : y_min3d - y_max3d;
        axis_label(xlabel, (x_min3d + x_max3d) / 2, min_sy_oy - d / 4, z_min3d, xlabel_xoffset,
                   xlabel_yoffset);
    }
    if (!ylabel.empty()) {
        const double d =
            std::fabs(min_sy_ox - x_min3d) < 0.001 ? x_max3d - x_min3d : x_min3d - x_max3d;
        axis_label(ylabel, min_sy_ox - d / 4, (y_min3d + y_max3d) / 2, z_min3d, ylabel_xoffset,
                   ylabel_yoffset);
    }
    if (!zlabel.empty() && z_shown)
        axis_label(zlabel, min_sx_ox, min_sx_oy, z_hi + (z_hi - z_lo) / 4, zlabel_xoffset,
                   zlabel_yoffset);
}

// ---- Surfaces and contours ----

// Every drawn point counts, undefined ones too (they are drawn at their stored z).
void widen_real_z(const plot_point &p) {
    const float z = p.z;
    if (z < static_cast<float>(real_z_min3d)) real_z_min3d = z;
    if (z > static_cast<float>(real_z_max3d)) real_z_max3d = z;
}

// A data point whose line had a missing value is not drawn, and breaks its line. Undefined
// samples of a function are drawn at their stored z like any other point.
bool missing_value(const surface_plot *plot, const plot_point &p) {
    return plot->kind == kind_data_3d && p.state == undefined_point;
}

int point_count(const iso_curve *ic) {
    return std::min(ic->count, static_cast<int>(ic->points.size()));
}

void plot3d_lines(const surface_plot *plot) {
    if (plot->is_grid && hidden3d) return;
    for (const iso_curve *ic = plot->iso_curves.get(); ic; ic = ic->next.get()) {
        check_interrupt();
        const int n = point_count(ic);
        bool pen_down = false;
        for (int i = 0; i < n; i++) {
            const plot_point &p = ic->points[static_cast<size_t>(i)];
            if (missing_value(plot, p)) {
                pen_down = false;
                continue;
            }
            widen_real_z(p);
            int X, Y;
            map3d_xy(p.x, p.y, p.z, &X, &Y);
            if (!pen_down)
                clip_move(X, Y);
            else
                clip_vector(X, Y);
            pen_down = true;
        }
    }
}

void plot3d_impulses(const surface_plot *plot) {
    for (const iso_curve *ic = plot->iso_curves.get(); ic; ic = ic->next.get()) {
        check_interrupt();
        const int n = point_count(ic);
        for (int i = 0; i < n; i++) {
            const plot_point &p = ic->points[static_cast<size_t>(i)];
            if (missing_value(plot, p)) continue;
            widen_real_z(p);
            int bx, by, tx, ty;
            map3d_xy(p.x, p.y, z_min3d, &bx, &by);
            map3d_xy(p.x, p.y, p.z, &tx, &ty);
            clip_move(bx, by);
            clip_vector(tx, ty);
        }
    }
}

void plot3d_marks(const surface_plot *plot, int type) {
    for (const iso_curve *ic = plot->iso_curves.get(); ic; ic = ic->next.get()) {
        check_interrupt();
        const int n = point_count(ic);
        for (int i = 0; i < n; i++) {
            const plot_point &p = ic->points[static_cast<size_t>(i)];
            if (missing_value(plot, p)) continue;
            widen_real_z(p);
            int X, Y;
            map3d_xy(p.x, p.y, p.z, &X, &Y);
            if (!clip_point(X, Y))
                current_term().point(device_coord(int64_t{X}), device_coord(int64_t{Y}), type);
        }
    }
}

void plot3d_points(const surface_plot *plot) { plot3d_marks(plot, plot->point_type); }
void plot3d_dots(const surface_plot *plot) { plot3d_marks(plot, -1); }

void contour_polyline(const contour_line *cl, bool base) {
    for (int i = 0; i < cl->count && i < static_cast<int>(cl->points.size()); i++) {
        if ((i & 1023) == 0) check_interrupt();
        const plot_point &p = cl->points[static_cast<size_t>(i)];
        int X, Y;
        map3d_xy(p.x, p.y, base ? z_min3d : p.z, &X, &Y);
        if (i == 0) {
            clip_move(X, Y);
        } else {
            clip_vector(X, Y);
            if (i == 1) suppressMove = true;
        }
    }
    suppressMove = false;
}

void widen_contour_z(const contour_line *cl) {
    for (const plot_point &p : cl->points) widen_real_z(p);
}

void cntr3d_lines(const contour_line *cl) {
    widen_contour_z(cl);
    if (draw_contour & 2) contour_polyline(cl, false);
    if (draw_contour & 1) contour_polyline(cl, true);
}

void cntr3d_marks(const contour_line *cl, int type) {
    widen_contour_z(cl);
    for (int i = 0; i < cl->count && i < static_cast<int>(cl->points.size()); i++) {
        const plot_point &p = cl->points[static_cast<size_t>(i)];
        int X, Y;
        if (draw_contour & 2) {
            map3d_xy(p.x, p.y, p.z, &X, &Y);
            if (!clip_point(X, Y))
                current_term().point(device_coord(int64_t{X}), device_coord(int64_t{Y}), type);
        }
        if (draw_contour & 1) {
            map3d_xy(p.x, p.y, z_min3d, &X, &Y);
            if (!clip_point(X, Y))
                current_term().point(device_coord(int64_t{X}), device_coord(int64_t{Y}), type);
        }
    }
}

void cntr3d_points(const contour_line *cl, const surface_plot *plot) {
    cntr3d_marks(cl, plot->point_type);
}
void cntr3d_dots(const contour_line *cl) { cntr3d_marks(cl, -1); }

void cntr3d_impulses(const contour_line *cl, const surface_plot *plot) {
    if (!(draw_contour & 2)) {
        cntr3d_points(cl, plot);
        return;
    }
    widen_contour_z(cl);
    for (int i = 0; i < cl->count && i < static_cast<int>(cl->points.size()); i++) {
        const plot_point &p = cl->points[static_cast<size_t>(i)];
        int bx, by, tx, ty;
        map3d_xy(p.x, p.y, z_min3d, &bx, &by);
        map3d_xy(p.x, p.y, p.z, &tx, &ty);
        clip_move(bx, by);
        clip_vector(tx, ty);
    }
}

// ---- The key ----

void key_text(int kx, int ky, const std::string &s) {
    if (current_term().justify_text(2)) {
        put_text(kx, ky, s);
    } else {
        // Written where it fits, even across the plot area's left edge.
        const int64_t sx = int64_t{kx} - int64_t{len_of(s)} * H();
        if (sx >= 0) put_text(sx, ky, s);
    }
}

void key_line(int kx, int ky) {
    clip_move(kx + H(), ky);
    clip_vector(kx + 4 * H(), ky);
}

void key_point(int kx, int ky, int type) {
    current_term().point(device_coord(int64_t{kx} + 2 * H()), device_coord(int64_t{ky}), type);
}

// The sample of a surface's own key entry.
void surface_key_sample(const surface_plot *plot, int kx, int ky) {
    switch (plot->style) {
    case STYLE_LINES:
    case STYLE_IMPULSES:
    case STYLE_BOXES: key_line(kx, ky); break;
    case STYLE_POINTS:
    case STYLE_ERRORBARS: key_point(kx, ky, plot->point_type); break;
    case STYLE_LINESPOINTS:
        key_line(kx, ky);
        key_point(kx, ky, plot->point_type);
        break;
    case STYLE_DOTS: key_point(kx, ky, -1); break;
    default: break;
    }
}

void contour_key_sample(const surface_plot *plot, int kx, int ky) {
    switch (plot->style) {
    case STYLE_LINES:
    case STYLE_LINESPOINTS:
    case STYLE_IMPULSES: key_line(kx, ky); break;
    case STYLE_POINTS:
    case STYLE_ERRORBARS: key_point(kx, ky, plot->point_type); break;
    case STYLE_DOTS: key_point(kx, ky, -1); break;
    default: break;
    }
}

void draw_contour_line(const contour_line *cl, const surface_plot *plot) {
    switch (plot->style) {
    case STYLE_LINES: cntr3d_lines(cl); break;
    case STYLE_IMPULSES: cntr3d_impulses(cl, plot); break;
    case STYLE_LINESPOINTS:
        cntr3d_lines(cl);
        cntr3d_points(cl, plot);
        break;
    case STYLE_POINTS:
    case STYLE_ERRORBARS: cntr3d_points(cl, plot); break;
    case STYLE_DOTS: cntr3d_dots(cl); break;
    default: break;
    }
}

void draw_surface_plain(const surface_plot *plot) {
    switch (plot->style) {
    case STYLE_LINES: plot3d_lines(plot); break;
    case STYLE_IMPULSES:
    case STYLE_BOXES: plot3d_impulses(plot); break;
    case STYLE_LINESPOINTS:
        plot3d_lines(plot);
        plot3d_points(plot);
        break;
    case STYLE_POINTS:
    case STYLE_ERRORBARS: plot3d_points(plot); break;
    case STYLE_DOTS: plot3d_dots(plot); break;
    default: break;
    }
}

// Releases the raster and the line flags however the picture ends.
struct hidden_guard {
    ~hidden_guard() {
        term_hidden_line_removal();
        hidden_active = false;
        hidden_no_update = false;
        suppressMove = false;
    }
};

}  // namespace

void draw_3dplot(surface_plot *plots, int pcount, double x_min, double x_max, double y_min,
                 double y_max, double z_min, double z_max) {
    transform_matrix mat;
    mat_rot_z(surface_rot_z, trans_mat);
    mat_rot_x(surface_rot_x, mat);
    mat_mult(trans_mat, trans_mat, mat);
    mat_scale(surface_scale / 2.0, surface_scale / 2.0, surface_scale / 2.0, mat);
    mat_mult(trans_mat, trans_mat, mat);

    const double h = (z_max - z_min) / (2.0 * surface_zscale), c = (z_max + z_min) / 2.0;
    z_min3d = real_z_min3d = c - h;
    z_max3d = real_z_max3d = c + h;
    x_min3d = x_min;
    x_max3d = x_max;
    y_min3d = y_min;
    y_max3d = y_max;
    min_sx_ox = x_min;
    min_sx_oy = y_min;
    min_sy_ox = x_max;
    min_sy_oy = y_min;
    extrema_set = false;

    if (polar) int_error("Cannot splot in polar coordinate system.", WITHOUT_CARET);
    // The untouched-range test looks at the limits as given: after z scaling an untouched
    // z range no longer equals the start value.
    if (x_min == SCALE_LIMIT || y_min == SCALE_LIMIT || z_min == SCALE_LIMIT ||
        x_max == -SCALE_LIMIT || y_max == -SCALE_LIMIT || z_max == -SCALE_LIMIT)
        int_error("all points undefined!", WITHOUT_CARET);
    if (xtics || ytics || grid) z_min3d -= (z_max3d - z_min3d) * ticslevel;
    if (!(std::fabs(x_max3d - x_min3d) >= zero))
        int_error("x_min3d should not equal x_max3d!", WITHOUT_CARET);
    if (!(std::fabs(y_max3d - y_min3d) >= zero))
        int_error("y_min3d should not equal y_max3d!", WITHOUT_CARET);
    if (!(std::fabs(z_max3d - z_min3d) >= zero))
        int_error("z_min3d should not equal z_max3d!", WITHOUT_CARET);

    if (hidden3d) {
        int s = 0;
        for (const surface_plot *sp = plots; sp && s < pcount; sp = sp->next.get(), s++)
            if (sp->kind == kind_data_3d && !sp->is_grid) {
                std::fputs("Notice: Cannot remove hidden lines from non grid data\n", stderr);
                return;
            }
    }

    term_entry &t = current_term();
    const int scaling = term_start_picture();
    boundary3d(scaling);
    xscale3d = 2.0 / (x_max3d - x_min3d);
    yscale3d = 2.0 / (y_max3d - y_min3d);
    zscale3d = 2.0 / (z_max3d - z_min3d);

    hidden_guard guard;
    setlinestyle(-2);
    if (!title.empty()) {
        int64_t x = (int64_t{xleft} + xright) / 2 + int64_t{title_xoffset} * H();
        const int64_t y = int64_t{ytop} + int64_t{title_yoffset} * V() + V();
        if (!t.justify_text(1))
            x = text_start_within(x - int64_t{len_of(title)} * H() / 2, len_of(title),
                                  picture_width);
        put_text(x, y, title);
    }
    if (timedate) {
        const std::string date = date_stamp_text();
        const int64_t x = int64_t{time_xoffset} * H(), yo = int64_t{time_yoffset} * V();
        if (!t.text_angle(1)) {
            t.justify_text(0);
            put_text(x, ybot + yo - 3 * V(), date);
        } else {
            int64_t y = ybot + yo + 4 * V();
            if (!t.justify_text(1)) y -= int64_t{len_of(date)} * H() / 2;
            put_text(x + V(), y, date);
        }
        t.text_angle(0);
    }
    for (const user_label *l = first_label.get(); l; l = l->next.get()) {
        const double lx = LogScale(l->x, is_log_x, log_base_log_x, "label", "x");
        const double ly = LogScale(l->y, is_log_y, log_base_log_y, "label", "y");
        const double lz = LogScale(l->z, is_log_z, log_base_log_z, "label", "z");
        int X, Y;
        map3d_xy(lx, ly, lz, &X, &Y);
        int64_t x = X;
        if (!t.justify_text(l->justification) && l->justification != 0)
            x -= l->justification == 1 ? int64_t{len_of(l->text)} * H() / 2
                                       : int64_t{len_of(l->text)} * H();
        put_text(x, Y, l->text);
    }
    setlinestyle(0);
    for (const user_arrow *a = first_arrow.get(); a; a = a->next.get()) {
        int sx, sy, ex, ey;
        map3d_xy(LogScale(a->sx, is_log_x, log_base_log_x, "arrow", "x"),
                 LogScale(a->sy, is_log_y, log_base_log_y, "arrow", "y"),
                 LogScale(a->sz, is_log_z, log_base_log_z, "arrow", "z"), &sx, &sy);
        map3d_xy(LogScale(a->ex, is_log_x, log_base_log_x, "arrow", "x"),
                 LogScale(a->ey, is_log_y, log_base_log_y, "arrow", "y"),
                 LogScale(a->ez, is_log_z, log_base_log_z, "arrow", "z"), &ex, &ey);
        t.arrow(device_coord(int64_t{sx}), device_coord(int64_t{sy}), device_coord(int64_t{ex}),
                device_coord(int64_t{ey}), a->head);
    }

    const bool hidden_surfaces = hidden3d && draw_surface;
    if (hidden_surfaces) {
        init_hidden_line_removal();
        reset_hidden_line_removal();
        hidden_active = true;
    }
    int kx = 0, ky = 0;
    if (key == -1) {
        kx = xright - static_cast<int>(t.h_tic) - 5 * H();
        ky = ytop - static_cast<int>(t.v_tic) - V();
    } else if (key == 1) {
        map3d_xy(LogScale(key_x, is_log_x, log_base_log_x, "key", "x"),
                 LogScale(key_y, is_log_y, log_base_log_y, "key", "y"),
                 LogScale(key_z, is_log_z, log_base_log_z, "key", "z"), &kx, &ky);
    }
    if (hidden_surfaces) plot3d_hidden(plots, pcount);

    int s = 0;
    for (surface_plot *sp = plots; sp && s < pcount; sp = sp->next.get(), s++) {
        check_interrupt();
        const bool titled = key != 0 && sp->title && !sp->title->empty();
        if (hidden3d) hidden_no_update = false;
        if (draw_surface) {
            setlinestyle(sp->line_type);
            if (titled) {
                key_text(kx, ky, *sp->title);
                surface_key_sample(sp, kx, ky);
            }
            if (!hidden3d) draw_surface_plain(sp);
            if (titled) ky -= V();
        }
        if (hidden3d) hidden_no_update = true;
        if (draw_contour && sp->contours) {
            int lt = sp->line_type + (hidden3d ? 2 : 1);
            setlinestyle(lt);
            if (titled && !(draw_surface && label_contours)) {
                key_text(kx, ky, *sp->title);
                contour_key_sample(sp, kx, ky);
            } else {
                ky += V();
            }
            for (const contour_line *cl = sp->contours.get(); cl; cl = cl->next.get()) {
                check_interrupt();
                if (label_contours && cl->new_level) {
                    setlinestyle(lt++);
                    ky -= V();
                    if (key != 0) {
                        key_text(kx, ky, cl->label);
                        contour_key_sample(sp, kx, ky);
                    }
                    if (sp->style > STYLE_ERRORBARS) continue;
                }
                draw_contour_line(cl, sp);
            }
            if (titled) ky -= V();
        }
        if (s == 0) draw_bottom_grid(sp, real_z_min3d, real_z_max3d);
    }
    term_end_picture();
}

}  // namespace g3d

void do_3dplot(surface_plot *plots, int pcount, double x_lo, double x_hi, double y_lo, double y_hi,
               double z_lo, double z_hi) {
    g3d::draw_3dplot(plots, pcount, x_lo, x_hi, y_lo, y_hi, z_lo, z_hi);
}
