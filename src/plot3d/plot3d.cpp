// The splot command: surface records, the two passes over the items (data files are read,
// functions sampled on the iso grid), autoscaling, parametric merging and table output.
#include "plot3d/plot3d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/util.h"
#include "expr/internal.h"
#include "plot2d/items.h"
#include "settings/options.h"
#include "term/numtext.h"
#include "term/term.h"

// Runs a surface command in two passes over the same tokens. The first pass builds the
// first_3dplot list, one record per function or data block, and reads the data, which may widen
// the x, y and z ranges. The second rewinds c_token and samples the functions into those records
// over the settled ranges. Parametric triples are then merged, empty data surfaces dropped and
// contours made, before the list goes to the table printer or the renderer and is freed. The
// ranges are global settings that both passes change in place, so a guard object puts them in
// order however the command ends.
std::unique_ptr<surface_plot> first_3dplot;

namespace {

// The one-surface bound keeps a large samples/isosamples pair from exhausting memory.
constexpr size_t SAVED_TITLE_LIMIT = 255;  // title copied to the later blocks of a file

// The two tests are independent on purpose: with lo at SCALE_LIMIT and hi at -SCALE_LIMIT, the
// first value has to set both ends. NaN fails both comparisons and leaves the range alone.
void widen(double v, double *lo, double *hi) {
    if (v < *lo) *lo = v;
    if (v > *hi) *hi = v;
}

// Out-of-range values are clamped: converting them to float would be undefined.
float to_float(double v) {
    // NaN would fail both comparisons below and reach the cast, so it is turned into 0 first.
    if (std::isnan(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// Kept as a float so that comparing it with a stored coordinate is exact: both sides went through
// the same conversion.
const float LOG_ZERO = static_cast<float>(-SCALE_LIMIT);  // z of a log-axis sample of 0

// Widens an empty range by ten per cent outwards; negative values are widened away from
// zero on the low side too, so the range never turns round.
void widen_outwards(double *lo, double *hi) {
    // For example [10:10] becomes [9:11] and [-10:-10] becomes [-11:-9]. A range at 0 would stay
    // empty under multiplication, so callers handle that case themselves with [-1:1].
    if (*lo < 0) {
        *lo *= 1.1;
        *hi *= 0.9;
    } else {
        *lo *= 0.9;
        *hi *= 1.1;
    }
}

// Its own inverse: a second call restores the first state. While swapped, the sampling code can
// read xmin to ymax and their autoscale flags without knowing that they hold the u and v ranges.
void swap_sampling_ranges() {
    std::swap(autoscale_lx, autoscale_lu);
    std::swap(autoscale_ly, autoscale_lv);
    std::swap(xmin, umin);
    std::swap(xmax, umax);
    std::swap(ymin, vmin);
    std::swap(ymax, vmax);
}

// However the command ends, neither the autoscale sentinels nor the parametric swap of the
// sampling ranges may stay behind in the settings.
struct range_guard3d {
    // The initialisers take the snapshot when the guard is constructed, so it has to exist before
    // any range is set to its sentinels.
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax, z0 = zmin, z1 = zmax;
    bool swapped = false;
    ~range_guard3d() {
        // Has to come before the tests below: while swapped, xmin holds the u limit, and x0 would
        // be restored into the wrong variable.
        if (swapped) swap_sampling_ranges();
        // Each end is restored only if it still holds its sentinel, so a range that found points
        // keeps its new limits.
        if (xmin == SCALE_LIMIT) xmin = x0;
        if (xmax == -SCALE_LIMIT) xmax = x1;
        if (ymin == SCALE_LIMIT) ymin = y0;
        if (ymax == -SCALE_LIMIT) ymax = y1;
        if (zmin == SCALE_LIMIT) zmin = z0;
        if (zmax == -SCALE_LIMIT) zmax = z1;
        // An autoscaled range may pass what any expression can give; kept so, save would
        // write a range that loads as "undefined value".
        for (double *v : {&xmin, &xmax, &ymin, &ymax, &zmin, &zmax})
            *v = std::clamp(*v, -RESULT_LIMIT, RESULT_LIMIT);
    }
};

// Titles of the current parametric triple's first two functions, and the title handed on
// to the later blocks of a data file.
struct title_state {
    // Borrowed pointers into the first_3dplot list; parse_surface_items sets them back to null
    // once a surface is complete.
    surface_plot *first = nullptr, *second = nullptr;
    std::string saved;
    // Sets the titles to empty strings rather than removing them; parametric_3dfixup treats an
    // empty title like a missing one.
    void clear_pair() {
        for (surface_plot *sp : {first, second})
            if (sp && sp->title) sp->title->clear();
    }
};

void parse_title(int param_slot, const std::string &default_title, surface_plot *sp,
                 bool first_block, title_state &ts) {
    // The title clause stands once in the command, and the first block has already moved the
    // cursor past it. Later blocks take the saved copy and leave the cursor alone.
    if (!first_block) {
        sp->title = ts.saved;
        return;
    }
    if (param_slot == 1) ts.first = sp;
    if (param_slot == 2) ts.second = sp;
    std::string text;
    switch (parse_title_clause(param_slot != 0, &text)) {
    case title_clause::given:
        // An explicit title replaces those of the earlier functions of the triple. This has to
        // precede the assignment below, because in slot 2 ts.second is sp itself and its new title
        // would be wiped.
        if (parametric) ts.clear_pair();
        sp->title = std::move(text);
        break;
    case title_clause::none:
        sp->title.reset();
        // "notitle" on the completing function means no title for the merged surface.
        if (parametric && param_slot == 0) ts.clear_pair();
        break;
    case title_clause::omitted: sp->title = default_title; break;
    }
    // After "notitle" the saved text is empty, so the later blocks get an empty title.
    ts.saved = sp->title ? sp->title->substr(0, SAVED_TITLE_LIMIT) : std::string();
}

// Sampling limits and steps, in log space on logarithmic axes.
struct sample_grid {
    double x_lo, y_lo;
    double x_row_step, y_col_step;  // along a row / along a column
    double x_iso, y_iso;            // between columns / between rows
};

// x and y arrive as grid coordinates, already logarithms on log axes, and are stored as such. Only
// the z value is converted here, with the log settings of whichever axis the function stands for.
void store_sample(plot_point &p, double x, double y, const num_value &a, bool sample_undefined,
                  bool logflag, double lbl) {
    p.x = to_float(x);
    p.y = to_float(y);
    const double v = real(&a);
    // An undefined sample stores 0, as the 2D sampler does.
    if (sample_undefined || std::fabs(imag(&a)) > zero || std::isnan(v) || !fits_float(x) ||
        !fits_float(y)) {
        p.state = undefined_point;
        p.z = 0;
        return;
    }
    if (logflag) {
        // A negative value has no logarithm and becomes undefined. Zero is kept apart as
        // out_of_range with the LOG_ZERO mark, and neither case widens the z range.
        if (v < 0) {
            p.state = undefined_point;
            p.z = 0;
            return;
        }
        if (v == 0) {
            p.state = out_of_range;
            p.z = LOG_ZERO;
            return;
        }
    }
    // Dividing by lbl changes the base: with lbl the natural logarithm of 10, a value of 1000 is
    // stored as 3.
    const double z = logflag ? std::log(v) / lbl : v;
    if (!fits_float(z)) {
        p.state = undefined_point;
        p.z = 0;
        return;
    }
    p.z = static_cast<float>(z);
    // The range is widened and tested with the plain v although p.z may hold its logarithm.
    // eval_3dplots converts the limits later, so mixing the two here would take the logarithm
    // twice.
    if (autoscale_lz) {
        p.state = in_range;
        widen(v, &zmin, &zmax);
    } else {
        p.state = between(v, zmin, zmax) ? in_range : out_of_range;
    }
}

// Samples one iso-curve at the n points xy(j) gives, in runs of 256: the evaluator reads the
// floating-point status once per run.
template <class XY>
void sample_curve(iso_curve *ic, int n, XY xy, const action_table *at, bool logflag, double lbl) {
    // The buffers live on the stack and are reused, so a long curve needs no extra allocation.
    // With n = 600 the runs are 256, 256 and 88 points.
    constexpr int RUN = 256;
    double ax[RUN], ay[RUN];
    num_value value[RUN];
    bool undef[RUN];
    for (int j0 = 0; j0 < n; j0 += RUN) {
        check_interrupt();
        const int m = std::min(RUN, n - j0);
        for (int k = 0; k < m; k++) {
            // The evaluator needs plain coordinates, while the point stores the log-space ones. On
            // a base 10 axis a grid x of 2 is evaluated at 100 and stored as 2. Since xy is called
            // again below for the same index, it must give the same answer both times.
            const auto [x, y] = xy(j0 + k);
            ax[k] = is_log_x ? std::pow(base_log_x, x) : x;
            ay[k] = is_log_y ? std::pow(base_log_y, y) : y;
        }
        evaluate_samples(at, &plot_func, ax, ay, m, value, undef);
        for (int k = 0; k < m; k++) {
            const auto [x, y] = xy(j0 + k);
            store_sample(ic->points[static_cast<size_t>(j0 + k)], x, y, value[k], undef[k], logflag,
                         lbl);
        }
    }
    // Does not allocate: the curve must already have room for n points, which sp_alloc provides
    // when it is given the same sample settings.
    ic->count = n;
}

// Relies on the list order made by build_iso_list: first the iso_samples_2 curves of constant y,
// then the iso_samples_1 curves of constant x. Changing either side alone would put samples on the
// wrong curves.
void sample_surface(surface_plot *sp, const action_table *at, bool logflag, double lbl,
                    const sample_grid &g) {
    iso_curve *ic = sp->iso_curves.get();
    const int n_row = hidden3d ? iso_samples_1 : samples_1;
    for (int i = 0; i < iso_samples_2 && ic; i++, ic = ic->next.get()) {
        const double y = g.y_lo + i * g.y_iso;
        sample_curve(
            ic, n_row, [&](int j) { return std::pair(g.x_lo + j * g.x_row_step, y); }, at, logflag,
            lbl);
    }
    // With hidden3d the record was allocated with rows only, each iso_samples_1 points long, so
    // there are no column curves to fill.
    if (hidden3d) return;
    for (int i = 0; i < iso_samples_1 && ic; i++, ic = ic->next.get()) {
        const double x = g.x_lo + i * g.x_iso;
        sample_curve(
            ic, samples_2, [&](int j) { return std::pair(x, g.y_lo + j * g.y_col_step); }, at,
            logflag, lbl);
    }
}

// Tests exact equality, so a range still at its sentinels passes through and is dealt with by the
// caller. An empty range typed by the user is an error; an autoscaled [5:5] is widened to
// [4.5:5.5] and [0:0] to [-1:1].
void check_empty_sampling(char axis, double *lo, double *hi, bool autoscaled, const char *msg) {
    if (*lo != *hi) return;
    if (!autoscaled) int_error(msg, c_token);
    fprintf(stderr, "Warning: empty %c range [%g:%g], ", axis, *lo, *hi);
    if (*lo == 0) {
        *lo = -1;
        *hi = 1;
    } else {
        widen_outwards(lo, hi);
    }
    fprintf(stderr, "adjusting to [%g:%g]\n", *lo, *hi);
}

// Limits handed on: logarithms on a logarithmic axis. A range that autoscaling never reached
// keeps its sentinels, so that the renderer reports "all points undefined!".
void to_log_space(double *lo, double *hi, bool is_log, double lbl, const char *msg) {
    // Works in place, so callers pass local copies; the settings themselves stay in plain values.
    if (!is_log || *lo == SCALE_LIMIT || *hi == -SCALE_LIMIT) return;
    if (*lo <= 0 || *hi <= 0) int_error(msg, WITHOUT_CARET);
    *lo = std::log(*lo) / lbl;
    *hi = std::log(*hi) / lbl;
}

void function_surface_fits() {
    // The whole surface is refused before any curve is made; each curve alone may be small.
    const bool h = hidden3d;
    // Computed in double because the products can exceed int. With samples 100 and isosamples 10
    // in both directions this gives 20 curves and 2000 points, or with hidden3d 10 curves and 100
    // points.
    const double curves = h ? iso_samples_2 : double(iso_samples_1) + iso_samples_2;
    const double pts = h ? double(iso_samples_1) * iso_samples_2
                         : double(samples_1) * iso_samples_2 + double(samples_2) * iso_samples_1;
    ensure_memory(pts * sizeof(plot_point) + curves * sizeof(iso_curve), "iso curve points");
}

}  // namespace

// Left to the member's own destructor, a chain of unique_ptr links would be destroyed by nested
// calls, one level per node. The list is handed to release_list before that destructor runs.
iso_curve::~iso_curve() { release_list(next); }
contour_line::~contour_line() { release_list(next); }
surface_plot::~surface_plot() { release_list(next); }

// With num of 0 or less the curve is made without points, and iso_extend can give it room later.
std::unique_ptr<iso_curve> iso_alloc(int num) {
    std::unique_ptr<iso_curve> ip(new (std::nothrow) iso_curve);
    if (!ip) int_error("out of memory for iso curve", WITHOUT_CARET);
    if (num > 0) iso_extend(ip.get(), num);
    return ip;
}

// Sets the capacity to exactly num, growing or shrinking. Growth does not change count: the new
// points are room that the caller still has to fill.
void iso_extend(iso_curve *ip, int num) {
    if (num == ip->capacity) return;
    if (num < 1) {
        ip->points.release();
        ip->capacity = 0;
        ip->count = 0;
        return;
    }
    ensure_memory(double(num - ip->capacity) * sizeof(plot_point), "iso curve points");
    with_memory_message(ip->capacity == 0 ? "out of memory for iso curve points"
                                          : "No memory available for expanding curve points",
                        [&] { ip->points.resize(static_cast<size_t>(num)); });
    // Updated only after the resize has succeeded, so capacity never promises points that were not
    // allocated. When shrinking from 100 used points to 50, count is cut to 50 as well.
    ip->capacity = num;
    if (ip->count > num) ip->count = num;
}

void iso_free(std::unique_ptr<iso_curve> &ip) {
    // Only this curve: the rest of the list moves up into its place.
    if (!ip) return;
    // Detaching the rest first leaves the old node with an empty link, so its destructor frees
    // that node alone. In a list A, B, C, ip ends up owning B and C.
    std::unique_ptr<iso_curve> rest = std::move(ip->next);
    ip = std::move(rest);
}

namespace {

void build_iso_list(surface_plot *sp, int num_samp_1, int num_iso_1, int num_samp_2,
                    int num_iso_2) {
    // No rows means no curves at all. sp_alloc(0, 0, 0, 0) uses this to make the empty record that
    // a data block starts from.
    if (num_iso_2 < 1 || num_samp_1 < 1) return;
    // Each curve is put at the head of the list, so the column curves are built first to end up
    // behind the row curves. sample_surface and the contour call both count on the rows coming
    // first.
    for (int i = 0; i < num_iso_1; i++) {
        if ((i & 255) == 0) check_interrupt();
        std::unique_ptr<iso_curve> ic = iso_alloc(num_samp_2);
        ic->next = std::move(sp->iso_curves);
        sp->iso_curves = std::move(ic);
    }
    for (int i = 0; i < num_iso_2; i++) {
        if ((i & 255) == 0) check_interrupt();
        std::unique_ptr<iso_curve> ic = iso_alloc(num_samp_1);
        ic->next = std::move(sp->iso_curves);
        sp->iso_curves = std::move(ic);
    }
}

}  // namespace

std::unique_ptr<surface_plot> sp_alloc(int num_samp_1, int num_iso_1, int num_samp_2,
                                       int num_iso_2) {
    std::unique_ptr<surface_plot> sp(new (std::nothrow) surface_plot);
    if (!sp) int_error("out of memory for surface", WITHOUT_CARET);
    build_iso_list(sp.get(), num_samp_1, num_iso_1, num_samp_2, num_iso_2);
    return sp;
}

// The old curves are freed before the new ones are allocated, so both sets are never held at once.
// Title, style and the other fields of the record stay as they are.
void sp_replace(surface_plot *sp, int num_samp_1, int num_iso_1, int num_samp_2, int num_iso_2) {
    sp->iso_curves.reset();
    build_iso_list(sp, num_samp_1, num_iso_1, num_samp_2, num_iso_2);
}

// Unlike iso_free this releases the whole chain: the records after sp go with it.
void sp_free(std::unique_ptr<surface_plot> &sp) { sp.reset(); }

void plot3drequest() {
    is_3d_plot = true;
    // A surface needs two parameters, so the single curve parameter t is replaced by u and v.
    if (parametric && dummy_var[0] == "t") {
        dummy_var[0] = "u";
        dummy_var[1] = "v";
    }
    // These are copies for one command. A range typed on the command line clears the copy and
    // leaves the user's autoscale setting alone.
    autoscale_lx = autoscale_x;
    autoscale_ly = autoscale_y;
    autoscale_lz = autoscale_z;
    // Set afresh for every command: a u or v range given on one command must not make every
    // later empty u or v range an error.
    autoscale_lu = true;
    autoscale_lv = true;
    if (term == 0) int_error("use 'set term' to set terminal type first", c_token);

    // Expects the cursor just after "[" and leaves it after "]". Autoscaling is switched off only
    // if load_range reports a change.
    auto load_one = [](double *lo, double *hi, bool *autoscale_flag) {
        bool changed = load_range(lo, hi);
        if (!equals(c_token, "]")) int_error("']' expected", c_token);
        c_token++;
        if (changed) *autoscale_flag = false;
    };
    int dummy_token[2] = {-1, -1};
    // The brackets are positional: x, y, z normally, but u, v, x, y, z in parametric mode. So
    // [0:1][0:2][0:3] sets z to [0:3] in the first case and x in the second. Only the first two
    // may name a variable, as in [u=0:1].
    for (int r = 0; r < 2; r++) {
        if (!equals(c_token, "[")) continue;
        c_token++;
        if (isletter(c_token) && equals(c_token + 1, "=")) {
            dummy_token[r] = c_token;
            c_token += 2;
        }
        if (r == 0)
            parametric ? load_one(&umin, &umax, &autoscale_lu)
                       : load_one(&xmin, &xmax, &autoscale_lx);
        else
            parametric ? load_one(&vmin, &vmax, &autoscale_lv)
                       : load_one(&ymin, &ymax, &autoscale_ly);
    }
    if (equals(c_token, "[")) {
        c_token++;
        parametric ? load_one(&xmin, &xmax, &autoscale_lx) : load_one(&zmin, &zmax, &autoscale_lz);
    }
    if (equals(c_token, "[")) {
        c_token++;
        load_one(&ymin, &ymax, &autoscale_ly);
    }
    if (equals(c_token, "[")) {
        c_token++;
        load_one(&zmin, &zmax, &autoscale_lz);
    }
    for (int r = 0; r < 2; r++)
        c_dummy_var[r] = dummy_token[r] >= 0 ? token_text(dummy_token[r]) : dummy_var[r];
    eval_3dplots();
}

namespace {

// What the first pass learnt of a command's items.
struct surface_items {
    // count goes up for every data block, while ends has one entry per item and blocks_per_file
    // one per data file. A file of three blocks followed by one function gives count 4, functions
    // 1, blocks_per_file {3} and two ends. Definitions are in none of them.
    int count = 0, functions = 0;
    bool some_data = false;
    std::vector<int> blocks_per_file;
    // Where each item's options end, so the second pass need not parse them again.
    std::vector<int> ends;
};

// The first pass over the items: records for every item, data read, titles and styles
// parsed. Leaves the cursor at the end of the command.
surface_items parse_surface_items() {
    surface_items items;
    int line_counter = 0, point_counter = 0, param_slot = 0;
    title_state ts;
    // Points at the empty link at the end of the list, so a new record is appended without walking
    // the list.
    std::unique_ptr<surface_plot> *tail = &first_3dplot;
    for (;;) {
        if (END_OF_COMMAND()) int_error("function to plt3d expected", c_token);
        const int start_token = c_token;
        if (is_definition(c_token)) {
            define();
        } else {
            items.count++;
            surface_plot *this_plot;
            if (isstring(c_token)) {
                if (parametric && param_slot != 0)
                    int_error("previous parametric function not fully specified", c_token);
                // Only the first data file resets autoscaled x and y, so that later files extend
                // the range instead of restarting it. With functions alone the ranges keep their
                // set values and serve as the sampling range.
                if (!items.some_data) {
                    if (autoscale_lx) {
                        xmin = SCALE_LIMIT;
                        xmax = -SCALE_LIMIT;
                    }
                    if (autoscale_ly) {
                        ymin = SCALE_LIMIT;
                        ymax = -SCALE_LIMIT;
                    }
                    items.some_data = true;
                }
                // Taken before get_3ddata is called, while the cursor is still on the file name.
                const std::string default_title = token_text(c_token);
                surface_plot *first_block = nullptr;
                int blocks = 0;
                do {
                    check_interrupt();
                    if (blocks > 0) items.count++;
                    *tail = sp_alloc(0, 0, 0, 0);
                    this_plot = tail->get();
                    tail = &this_plot->next;
                    this_plot->kind = kind_data_3d;
                    get_3ddata(this_plot);
                    parse_title(param_slot, default_title, this_plot, blocks == 0, ts);
                    if (blocks == 0) {
                        this_plot->style = data_style;
                        this_plot->line_type = line_counter;
                        this_plot->point_type = point_counter;
                        parse_style_and_types(&this_plot->style, &this_plot->line_type,
                                              &this_plot->point_type, param_slot != 0);
                        first_block = this_plot;
                    } else {
                        this_plot->style = first_block->style;
                        this_plot->line_type = first_block->line_type;
                        this_plot->point_type = first_block->point_type;
                    }
                    blocks++;
                } while (more_data_fp);
                items.blocks_per_file.push_back(blocks);
                this_plot = first_block;
            } else {
                // Runs 1, 2, 0 for the x, y and z functions of a triple. Outside parametric mode
                // it stays 0, so a value of 0 can be read as "this item completes a surface".
                if (parametric) param_slot = (param_slot + 1) % 3;
                items.functions++;
                function_surface_fits();
                *tail = hidden3d ? sp_alloc(iso_samples_1, 0, 0, iso_samples_2)
                                 : sp_alloc(samples_1, iso_samples_1, samples_2, iso_samples_2);
                this_plot = tail->get();
                tail = &this_plot->next;
                this_plot->kind = kind_function_3d;
                this_plot->is_grid = true;
                this_plot->style = func_style;
                // dummy_func is set only while the expression is parsed, so the dummy variables
                // bind to plot_func. The table is not kept: this pass needs the parse to check the
                // expression and to find its end.
                dummy_func = &plot_func;
                temp_at();
                dummy_func = nullptr;
                std::string default_title;
                m_capture(default_title, start_token, c_token - 1);
                parse_title(param_slot, default_title, this_plot, true, ts);
                this_plot->line_type = line_counter;
                this_plot->point_type = point_counter;
                parse_style_and_types(&this_plot->style, &this_plot->line_type,
                                      &this_plot->point_type, param_slot != 0);
            }
            if (param_slot == 0) {
                // The counters move once per finished surface, so the functions of a triple share
                // their types and so do the blocks of a file. With contours and hidden3d both on,
                // successive surfaces get line types 0, 3, 6.
                const int step = (draw_contour ? 2 : 1) + (hidden3d ? 1 : 0);
                if (this_plot->style == STYLE_POINTS || this_plot->style == STYLE_LINESPOINTS ||
                    this_plot->style == STYLE_ERRORBARS)
                    point_counter += step;
                line_counter += step;
                ts.first = ts.second = nullptr;
            }
            items.ends.push_back(c_token);
        }
        if (equals(c_token, ","))
            c_token++;
        else
            break;
    }
    if (parametric && param_slot != 0)
        int_error("parametric function not fully specified", WITHOUT_CARET);
    return items;
}

// The second pass, over the final ranges: samples every function item; data items and every
// item's options were dealt with by the first pass.
void sample_surface_items(const surface_items &items, const sample_grid &g) {
    // Advances in step with the items, which works because the first pass appended the records in
    // command order.
    surface_plot *sp = first_3dplot.get();
    size_t file_index = 0, item = 0;
    int param_slot = 0;
    for (;;) {
        if (is_definition(c_token)) {
            define();
        } else {
            if (isstring(c_token)) {
                // A data item owns one record per block. Skipping just one would sample the next
                // function into a data record.
                for (int b = 0; b < items.blocks_per_file[file_index] && sp; b++)
                    sp = sp->next.get();
                file_index++;
            } else {
                if (parametric) param_slot = (param_slot + 1) % 3;
                dummy_func = &plot_func;
                const action_table *at = temp_at();
                dummy_func = nullptr;
                // In a triple the first two functions give x and y coordinates, so their values
                // follow the log settings of those axes; otherwise the z settings apply.
                bool logflag = is_log_z;
                double lbl = log_base_log_z;
                if (parametric && param_slot == 1) {
                    logflag = is_log_x;
                    lbl = log_base_log_x;
                } else if (parametric && param_slot == 2) {
                    logflag = is_log_y;
                    lbl = log_base_log_y;
                }
                sample_surface(sp, at, logflag, lbl, g);
                sp = sp->next.get();
            }
            // Jumps over the title and style clauses. For a data item it skips everything from the
            // file name on, so the file is not read again.
            c_token = items.ends[item++];
        }
        if (equals(c_token, ","))
            c_token++;
        else
            break;
    }
}

}  // namespace

void eval_3dplots() {
    range_guard3d guard;

    sp_free(first_3dplot);  // records of an abandoned command
    more_data_fp = false;

    // z limits come from the points, so autoscaling starts from the sentinels. A fixed range that
    // a log axis cannot show is refused before any data is read.
    if (autoscale_lz) {
        zmin = SCALE_LIMIT;
        zmax = -SCALE_LIMIT;
    } else if (is_log_z && (zmin <= 0 || zmax <= 0)) {
        int_error("z range must be above 0 for log scale!", WITHOUT_CARET);
    }

    const int begin_token = c_token;
    surface_items items = parse_surface_items();
    const int end_token = c_token;

    if (parametric) {
        // From here until the swap back, xmin to ymax hold the u and v ranges, so the checks and
        // the grid below work on the parameters.
        swap_sampling_ranges();
        guard.swapped = true;
    }

    check_empty_sampling('x', &xmin, &xmax, autoscale_lx, "x range is empty");
    check_empty_sampling('y', &ymin, &ymax, autoscale_ly, "y range is empty");
    // Only functions need a sampling range. Data files that held no points leave x and y
    // untouched; without functions the command goes on to report "no data found in file".
    const bool x_unset = xmin == SCALE_LIMIT || xmax == -SCALE_LIMIT;
    const bool y_unset = ymin == SCALE_LIMIT || ymax == -SCALE_LIMIT;
    if (x_unset && items.functions > 0) int_error("x range is invalid", c_token);
    if (y_unset && items.functions > 0) int_error("y range is invalid", c_token);

    // Local copies, since the log conversion works in place and the settings have to stay plain.
    double x_lo = xmin, x_hi = xmax, y_lo = ymin, y_hi = ymax;
    to_log_space(&x_lo, &x_hi, is_log_x, log_base_log_x,
                 "x range must be greater than 0 for log scale!");
    to_log_space(&y_lo, &y_hi, is_log_y, log_base_log_y,
                 "y range must be greater than 0 for log scale!");
    // The steps below divide by these counts less one, so a count of 1 would divide by zero.
    if (samples_1 < 2 || samples_2 < 2 || iso_samples_1 < 2 || iso_samples_2 < 2)
        int_error("samples or iso_samples < 2. Must be at least 2.", WITHOUT_CARET);

    sample_grid g;
    g.x_lo = x_lo;
    g.y_lo = y_lo;
    // n samples have n - 1 gaps: a range of 0 to 10 with 11 isosamples gives a step of 1, and the
    // last sample falls on 10.
    g.x_iso = (x_hi - x_lo) / (iso_samples_1 - 1);
    g.y_iso = (y_hi - y_lo) / (iso_samples_2 - 1);
    g.x_row_step = hidden3d ? g.x_iso : (x_hi - x_lo) / (samples_1 - 1);
    g.y_col_step = hidden3d ? g.y_iso : (y_hi - y_lo) / (samples_2 - 1);

    // Second pass: sample the functions over the final ranges.
    c_token = begin_token;
    sample_surface_items(items, g);
    c_token = end_token;

    if (range_is_empty(zmin, zmax, is_log_z, log_base_log_z)) {
        // As with x and y, only an autoscaled range is widened; one the user fixed is reported as
        // an error.
        if (!autoscale_lz) int_error("z range is less than `zero`", c_token);
        fprintf(stderr, "Warning: empty z range [%g:%g], ", zmin, zmax);
        if (std::fabs(zmin) < zero) {
            zmin = -1;
            zmax = 1;
        } else {
            widen_outwards(&zmin, &zmax);
        }
        fprintf(stderr, "adjusting to [%g:%g]\n", zmin, zmax);
    }
    double z_lo = zmin, z_hi = zmax;
    to_log_space(&z_lo, &z_hi, is_log_z, log_base_log_z,
                 "z range must be greater than 0 for log scale!");

    // The saved text stops before a ";", so that replot can append items to it.
    m_capture(replot_line, plot_token, c_token - 1);

    if (parametric) {
        // parametric_3dfixup reads the real x and y settings, so the swap is undone first.
        // Clearing the flag keeps the guard from swapping a second time.
        swap_sampling_ranges();
        guard.swapped = false;
        parametric_3dfixup(first_3dplot, &items.count, &x_lo, &x_hi, &y_lo, &y_hi, &z_lo, &z_hi);
        // The fixup hands back plain limits on every axis and overwrites those worked out before
        // it, so the conversion is done anew.
        to_log_space(&x_lo, &x_hi, is_log_x, log_base_log_x,
                     "x range must be greater than 0 for log scale!");
        to_log_space(&y_lo, &y_hi, is_log_y, log_base_log_y,
                     "y range must be greater than 0 for log scale!");
        to_log_space(&z_lo, &z_hi, is_log_z, log_base_log_z,
                     "z range must be greater than 0 for log scale!");
    }

    // Data surfaces that received no curve take no part.
    {
        // slot is the link that owns the current record. After a removal it stays put, because the
        // following record has moved into it.
        std::unique_ptr<surface_plot> *slot = &first_3dplot;
        // n is fixed at the start because count shrinks inside the loop. The bound also keeps the
        // loop off the X and Y records that the fixup left behind the counted surfaces.
        for (int i = 0, n = items.count; *slot && i < n; i++) {
            if ((*slot)->kind == kind_data_3d && (*slot)->rows_read == 0) {
                std::unique_ptr<surface_plot> gone = std::move(*slot);
                *slot = std::move(gone->next);
                items.count--;
            } else {
                slot = &(*slot)->next;
            }
        }
    }
    if (items.count == 0) int_error("no data found in file", WITHOUT_CARET);
    // Autoscaled z on a log axis where no point had z above 0 (all undefined, all zero or
    // negative): the range never left its start values, and there is no range to draw.
    if (is_log_z && autoscale_lz && (z_lo == SCALE_LIMIT || z_hi == -SCALE_LIMIT))
        int_error("z range must be greater than 0 for log scale!", WITHOUT_CARET);

    if (draw_contour) {
        surface_plot *cp = first_3dplot.get();
        for (int i = 0; cp && i < items.count; i++, cp = cp->next.get()) {
            cp->contours.reset();
            if (!cp->is_grid) {
                fputs("Notice: cannot contour non grid data!\n", stderr);
                continue;
            }
            // For a function only the row curves at the head of the list are counted, so the
            // column curves behind them do not enter the contour grid.
            const int rows = cp->kind == kind_data_3d ? cp->rows_read : iso_samples_2;
            cp->contours = contour(rows, cp->iso_curves.get(), contour_levels, contour_pts,
                                   contour_kind, contour_order, levels_kind, levels_list);
        }
    }

    if (std::string_view(current_term().name) == "table")
        print_3dtable();
    else
        do_3dplot(first_3dplot.get(), items.count, x_lo, x_hi, y_lo, y_hi, z_lo, z_hi);
    sp_free(first_3dplot);
}

// Merges each X, Y, Z triple into its Z record and works out the axis limits again from the
// points. The limits from sampling will not do, since all three functions of a triple were sampled
// as z values.
void parametric_3dfixup(std::unique_ptr<surface_plot> &start, int *plot_num, double *x_min,
                        double *x_max, double *y_min, double *y_max, double *z_min, double *z_max) {
    double lo[3], hi[3];
    const bool autoscaled[3] = {autoscale_lx, autoscale_ly, autoscale_lz};
    const double set_lo[3] = {xmin, ymin, zmin}, set_hi[3] = {xmax, ymax, zmax};
    for (int a = 0; a < 3; a++) {
        // Autoscaled axes start from the sentinels, fixed ones from the user's limits, which are
        // handed back unchanged at the end.
        lo[a] = autoscaled[a] ? SCALE_LIMIT : set_lo[a];
        hi[a] = autoscaled[a] ? -SCALE_LIMIT : set_hi[a];
    }
    // A coordinate that is the log of zero has no place to widen a range to.
    auto widen_point = [&](const plot_point &p) {
        const float c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; a++)
            if (c[a] != LOG_ZERO) widen(c[a], &lo[a], &hi[a]);
    };

    // Collects the X and Y records of the merged triples, to be linked in after the last surface.
    // Two triples end as Z1, Z2, X1, Y1, X2, Y2 with a count of 2, so the records stay owned by
    // the list but outside the counted part.
    std::unique_ptr<surface_plot> side;
    std::unique_ptr<surface_plot> *side_tail = &side;
    std::unique_ptr<surface_plot> *slot = &start;
    // The bound falls by two per triple while i rises by one: six functions give limits of 4 and
    // then 2, and the loop ends after two surfaces.
    for (int i = 0; *slot && i < *plot_num; i++) {
        surface_plot *xp = slot->get();
        surface_plot *yp = xp->next.get();
        surface_plot *zp = yp ? yp->next.get() : nullptr;
        // A data surface, or a record without two followers, is not merged; its points only widen
        // the ranges.
        if (xp->kind == kind_data_3d || !zp) {
            for (iso_curve *ic = xp->iso_curves.get(); ic; ic = ic->next.get())
                for (int k = 0; k < ic->count; k++)
                    if (ic->points[static_cast<size_t>(k)].state != undefined_point)
                        widen_point(ic->points[static_cast<size_t>(k)]);
            slot = &xp->next;
            continue;
        }
        *plot_num -= 2;
        iso_curve *xc = xp->iso_curves.get(), *yc = yp->iso_curves.get();
        for (iso_curve *zc = zp->iso_curves.get(); zc; zc = zc->next.get()) {
            check_interrupt();
            // Points are paired by index, so only the length common to all three curves can be
            // merged. The rest of the Z curve is marked undefined, or the whole of it if X or Y
            // has run out of curves.
            const int n = (xc && yc) ? std::min({zc->count, xc->count, yc->count}) : 0;
            for (int k = 0; k < zc->count; k++) {
                plot_point &zk = zc->points[static_cast<size_t>(k)];
                if (k >= n) {
                    zk.state = undefined_point;
                    continue;
                }
                const plot_point &xk = xc->points[static_cast<size_t>(k)];
                const plot_point &yk = yc->points[static_cast<size_t>(k)];
                // The sampled values of X and Y become the point's position and replace the u and
                // v stored there. Values of 3, 4 and 5 from the three functions give the point (3,
                // 4, 5).
                zk.x = xk.z;
                zk.y = yk.z;
                // Without an x or a y value the point has no place on the surface.
                if (xk.state == undefined_point || yk.state == undefined_point) {
                    zk.state = undefined_point;
                    continue;
                }
                // The logarithm of zero has no place on the axis, so the point is kept but not
                // drawn as in range; an undefined z stays undefined.
                if ((xk.z == LOG_ZERO || yk.z == LOG_ZERO) && zk.state != undefined_point)
                    zk.state = out_of_range;
                if (zk.state != undefined_point) widen_point(zk);
            }
            if (xc) xc = xc->next.get();
            if (yc) yc = yc->next.get();
        }
        const bool x_t = xp->title && !xp->title->empty();
        const bool y_t = yp->title && !yp->title->empty();
        // If neither X nor Y has a title left, Z keeps its own, or none. Otherwise the non-empty
        // ones are joined in order, as in "cos(u), sin(u), v".
        if (x_t || y_t) {
            std::string joined;
            for (const surface_plot *p : {xp, yp, zp}) {
                if (!p->title || p->title->empty()) continue;
                if (!joined.empty()) joined += ", ";
                joined += *p->title;
            }
            zp->title = joined;
        }
        // Taken apart one link at a time, so that each record has exactly one owner throughout.
        // From X, Y, Z, N the main list becomes Z, N while X and Y move to the side list.
        std::unique_ptr<surface_plot> xrec = std::move(*slot);
        std::unique_ptr<surface_plot> yrec = std::move(xrec->next);
        *slot = std::move(yrec->next);  // Z takes X's place
        *side_tail = std::move(xrec);
        side_tail = &(*side_tail)->next;
        *side_tail = std::move(yrec);
        side_tail = &(*side_tail)->next;
        slot = &(*slot)->next;
    }
    while (*slot) slot = &(*slot)->next;
    *slot = std::move(side);

    const bool is_log[3] = {is_log_x, is_log_y, is_log_z};
    const double base[3] = {base_log_x, base_log_y, base_log_z};
    double *out_lo[3] = {x_min, y_min, z_min}, *out_hi[3] = {x_max, y_max, z_max};
    for (int a = 0; a < 3; a++) {
        // Accumulators that no point reached keep their sentinels.
        if (lo[a] <= hi[a] && hi[a] - lo[a] < zero) {
            // A flat range cannot be drawn. Values near zero become [-1:1], because scaling them
            // by ten per cent would leave the range practically empty.
            if (std::fabs(hi[a]) < zero) {
                lo[a] = -1;
                hi[a] = 1;
            } else {
                widen_outwards(&lo[a], &hi[a]);
            }
        }
        // Points on a log axis hold logarithms, so accumulated limits are raised back to plain
        // values: 0 and 3 in base 10 return as 1 and 1000. Fixed limits are plain already.
        if (!autoscaled[a]) {
            *out_lo[a] = set_lo[a];
            *out_hi[a] = set_hi[a];
        } else if (is_log[a] && lo[a] <= hi[a]) {
            *out_lo[a] = std::pow(base[a], lo[a]);
            *out_hi[a] = std::pow(base[a], hi[a]);
        } else {
            *out_lo[a] = lo[a];
            *out_hi[a] = hi[a];
        }
    }
}

void print_3dtable() {
    int n = 0;
    for (const surface_plot *sp = first_3dplot.get(); sp; sp = sp->next.get(), n++) {
        const iso_curve *ic = sp->iso_curves.get();
        // A surface without curves still gets its heading, with 0 points.
        const int count = ic ? ic->count : 0;
        std::fprintf(outfile, "Curve %d, %d points\n", n, count);
        for (int i = 0; i < count; i++) {
            if ((i & 1023) == 0) check_interrupt();
            const plot_point &p = ic->points[static_cast<size_t>(i)];
            // "%c x=%g y=%g z=%g\n"
            char line[128];
            // e marks the end of the text so far; copy_n and put_g each return the new end, which
            // lets the calls nest. The letter is i, o or u for in range, out of range and
            // undefined, giving lines such as "i x=1 y=2 z=3".
            char *e = line;
            *e++ = p.state == in_range ? 'i' : p.state == out_of_range ? 'o' : 'u';
            e = put_g(std::copy_n(" x=", 3, e), static_cast<double>(p.x));
            e = put_g(std::copy_n(" y=", 3, e), static_cast<double>(p.y));
            e = put_g(std::copy_n(" z=", 3, e), static_cast<double>(p.z));
            *e++ = '\n';
            put_text(outfile, line, e);
        }
        std::fputc('\n', outfile);
    }
    std::fflush(outfile);
}
