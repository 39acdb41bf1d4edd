// The plot and replot commands: parsing the item list, sampling functions, autoscaling and
// handing the finished curves to the renderer or to table output.
#include "plot2d/plot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "core/helpers.h"
#include "core/settings.h"
#include "core/util.h"
#include "expr/internal.h"
#include "expr/scanner.h"
#include "plot2d/datafile.h"
#include "plot2d/graphics.h"
#include "plot2d/items.h"
#include "settings/options.h"
#include "term/term.h"

std::unique_ptr<curve_plot> first_plot;
udf_entry plot_func;

curve_plot::~curve_plot() { release_list(next); }

namespace {

void widen(double v, double *lo, double *hi) {
    if (v < *lo) *lo = v;
    if (v > *hi) *hi = v;
}

}  // namespace

bool range_is_empty(double lo, double hi, bool is_log, double log_base_log) {
    if (lo == hi) return true;
    if (is_log && lo > 0 && hi > 0)
        return std::fabs(std::log(hi) - std::log(lo)) / log_base_log < zero;
    return std::fabs(hi - lo) < zero;
}

namespace {

// Widens an empty range: around zero to [-1:1], else by ten per cent outwards. Negative
// values are widened away from zero on the low side too, so the range never turns round.
void widen_empty(double *lo, double *hi) {
    if (std::fabs(*lo) < zero) {
        *lo = -1.0;
        *hi = 1.0;
    } else if (*lo < 0) {
        *lo *= 1.1;
        *hi *= 0.9;
    } else {
        *lo *= 0.9;
        *hi *= 1.1;
    }
}

// Autoscaling parks sentinels in the range settings, and parametric mode swaps x and t for
// the sampling. However the command ends, neither may stay behind: the next plot would fail
// with "x range is invalid" or take the t range for x.
struct range_guard {
    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
    bool swapped = false;
    ~range_guard() {
        if (swapped) {
            std::swap(xmin, tmin);
            std::swap(xmax, tmax);
        }
        if (xmin == SCALE_LIMIT) xmin = x0;
        if (xmax == -SCALE_LIMIT) xmax = x1;
        if (ymin == SCALE_LIMIT) ymin = y0;
        if (ymax == -SCALE_LIMIT) ymax = y1;
        // An autoscaled range (widened, or from data up to the single-precision limit) may
        // pass what any expression can give; kept so, "set xrange" could never restore it.
        for (double *v : {&xmin, &xmax, &ymin, &ymax})
            *v = std::clamp(*v, -RESULT_LIMIT, RESULT_LIMIT);
    }
};

}  // namespace

std::unique_ptr<curve_plot> cp_alloc(int n) {
    std::unique_ptr<curve_plot> cp(new (std::nothrow) curve_plot);
    if (!cp) int_error("out of memory for curve", WITHOUT_CARET);
    if (n > 0) cp_extend(cp.get(), n);
    return cp;
}

void point_array::resize(size_t n, bool fill) {
    if (n == n_) return;
    if (n == 0) {
        release();
        return;
    }
    if (n > SIZE_MAX / sizeof(plot_point)) throw std::bad_alloc();
    void *q = std::realloc(p_, n * sizeof(plot_point));
    if (!q) throw std::bad_alloc();
    p_ = static_cast<plot_point *>(q);
    if (fill)
        for (size_t i = n_; i < n; i++) new (p_ + i) plot_point{};
    n_ = n;
}

void cp_extend(curve_plot *cp, int n, bool fill) {
    if (n == cp->capacity) return;
    if (n >= 1) {
        ensure_memory(double(n - cp->capacity) * sizeof(plot_point), "curve points");
        with_memory_message("No memory available for expanding curve points",
                            [&] { cp->points.resize(static_cast<size_t>(n), fill); });
        cp->capacity = n;
        if (cp->count > n) cp->count = n;
    } else {
        cp->points.release();
        cp->capacity = 0;
        cp->count = 0;
    }
}

void cp_free(std::unique_ptr<curve_plot> &cp) { cp.reset(); }

int adjustlog(int state, float *value, double log_base_log) {
    if (*value < 0 || std::isnan(*value)) return undefined_point;
    if (*value == 0) {
        *value = static_cast<float>(-SCALE_LIMIT);
        return out_of_range;
    }
    double v = std::log(static_cast<double>(*value)) / log_base_log;
    *value = static_cast<float>(v);
    return state;
}

void store2d_point(curve_plot *cp, int i, double x, double y, double ylow, double yhigh,
                   double width) {
    plot_point &p = cp->points[static_cast<size_t>(i)];
    p.state = in_range;
    if (ydata_func.code) {
        double *v[3] = {&y, &ylow, &yhigh};
        for (double *d : v) {
            // A value single precision cannot hold is no point; converting it would be undefined.
            if (!fits_float(*d)) {
                p.state = undefined_point;
                continue;
            }
            num_value r;
            Gcomplex(&ydata_func.params[0], static_cast<float>(*d), 0.0);
            evaluate_at(ydata_func.code.get(), &r);
            if (undefined) p.state = undefined_point;
            *d = real(&r);
        }
    }
    if (!fits_float(x) || !fits_float(y) || !fits_float(ylow) || !fits_float(yhigh) ||
        !fits_float(width))
        p.state = undefined_point;
    if (p.state == undefined_point) {
        p.x = fits_float(x) ? static_cast<float>(x) : 0.0f;
        p.y = 0;
        p.z = -1;
        p.ylow = p.yhigh = 0;
        return;
    }
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    p.ylow = static_cast<float>(ylow);
    p.yhigh = static_cast<float>(yhigh);
    p.z = static_cast<float>(width);
    if (is_log_x) {
        p.state = adjustlog(p.state, &p.x, log_base_log_x);
        // The width lies along x, so it takes the x axis's base.
        if (p.z >= 0) adjustlog(p.state, &p.z, log_base_log_x);
    }
    if (is_log_y) {
        p.state = adjustlog(p.state, &p.y, log_base_log_y);
        adjustlog(p.state, &p.ylow, log_base_log_y);
        adjustlog(p.state, &p.yhigh, log_base_log_y);
    }
    if (p.state == in_range) {
        if (!autoscale_lx) {
            if (!between(x, xmin, xmax)) p.state = out_of_range;
        } else {
            widen(x, &xmin, &xmax);
        }
    }
}

void adjust_yrange(curve_plot *cp) {
    for (int i = 0; i < cp->count; i++) {
        plot_point &p = cp->points[static_cast<size_t>(i)];
        if (p.state != in_range) continue;
        auto raw = [](float f) {
            if (!is_log_y) return static_cast<double>(f);
            // Rounding of the stored logarithm may carry the power just past single precision.
            double r = std::pow(base_log_y, f);
            return fits_float(r) ? static_cast<double>(static_cast<float>(r)) : r;
        };
        double v = raw(p.y);
        if (!autoscale_ly) {
            if (!between(v, ymin, ymax) && !polar) p.state = out_of_range;
        } else {
            widen(v, &ymin, &ymax);
            if (cp->style == STYLE_ERRORBARS) {
                widen(raw(p.ylow), &ymin, &ymax);
                widen(raw(p.yhigh), &ymin, &ymax);
            }
        }
    }
}

void parametric_fixup(std::unique_ptr<curve_plot> &first, int *count, double *x_min_out,
                      double *x_max_out) {
    double lo, hi;
    if (autoscale_lx) {
        lo = SCALE_LIMIT;
        hi = -SCALE_LIMIT;
    } else {
        lo = xmin;
        hi = xmax;
        // The x functions' values are stored in plot units; compare them in the same units.
        if (is_log_x) {
            if (lo <= 0 || hi <= 0)
                int_error("x range must be greater than 0 for log scale!", WITHOUT_CARET);
            lo = std::log(lo) / log_base_log_x;
            hi = std::log(hi) / log_base_log_x;
        }
    }
    std::unique_ptr<curve_plot> side;
    std::unique_ptr<curve_plot> *side_tail = &side;
    std::unique_ptr<curve_plot> *slot = &first;
    int i = 0;
    while (*slot && i < *count) {
        curve_plot *xp = slot->get();
        if (xp->kind == kind_data || !xp->next) {
            slot = &xp->next;
            i++;
            continue;
        }
        curve_plot *yp = xp->next.get();
        (*count)--;
        int n = std::min(yp->count, xp->count);
        for (int k = 0; k < n; k++) {
            plot_point &xk = xp->points[static_cast<size_t>(k)];
            plot_point &yk = yp->points[static_cast<size_t>(k)];
            yk.x = xk.y;
            if (xk.state == undefined_point) {  // no x value to place or widen with
                yk.state = undefined_point;
                continue;
            }
            if (xk.y == static_cast<float>(-SCALE_LIMIT)) {  // log of zero: no x to use
                if (yk.state != undefined_point) yk.state = out_of_range;
                continue;
            }
            if (!autoscale_lx && !polar) {
                if (yk.state == in_range && !between(yk.x, lo, hi)) yk.state = out_of_range;
            } else if (autoscale_lx) {
                // Every point with an x value widens, also one whose y is undefined.
                widen(yk.x, &lo, &hi);
            }
        }
        if (xp->title && !xp->title->empty()) {
            // A y function given "notitle" keeps no title for the pair.
            if (yp->title) yp->title = *xp->title + ", " + *yp->title;
        }
        std::unique_ptr<curve_plot> xrec = std::move(*slot);
        *slot = std::move(xrec->next);
        *side_tail = std::move(xrec);
        side_tail = &(*side_tail)->next;
        slot = &(*slot)->next;
        i++;
    }
    while (*slot) slot = &(*slot)->next;
    *slot = std::move(side);
    *x_min_out = lo;
    *x_max_out = hi;
}

void plotrequest() {
    is_3d_plot = false;
    if (parametric && dummy_var[0] == "u") dummy_var[0] = "t";
    autoscale_lt = autoscale_t;
    autoscale_lx = autoscale_x;
    autoscale_ly = autoscale_y;
    if (term == 0) int_error("use 'set term' to set terminal type first", c_token);

    int dummy_token = -1;
    if (equals(c_token, "[")) {
        c_token++;
        if (isletter(c_token) && equals(c_token + 1, "=")) {
            dummy_token = c_token;
            c_token += 2;
        }
        bool changed = parametric ? load_range(&tmin, &tmax) : load_range(&xmin, &xmax);
        if (!equals(c_token, "]")) int_error("']' expected", c_token);
        c_token++;
        if (changed) {
            if (parametric)
                autoscale_lt = false;
            else
                autoscale_lx = false;
        }
    }
    if (parametric && equals(c_token, "[")) {
        c_token++;
        bool changed = load_range(&xmin, &xmax);
        if (!equals(c_token, "]")) int_error("']' expected", c_token);
        c_token++;
        if (changed) autoscale_lx = false;
    }
    if (equals(c_token, "[")) {
        c_token++;
        bool changed = load_range(&ymin, &ymax);
        if (!equals(c_token, "]")) int_error("']' expected", c_token);
        c_token++;
        if (changed) autoscale_ly = false;
    }
    c_dummy_var[0] = dummy_token >= 0 ? token_text(dummy_token) : dummy_var[0];
    eval_plots();
}

namespace {

// What the first pass learnt of a command's items.
struct plot_items {
    int count = 0;
    bool some_data = false;
    // Where each item's options end, so the second pass need not parse them again.
    std::vector<int> ends;
};

// The first pass over the items: records for every item, data read, titles and styles
// parsed. Leaves the cursor at the end of the command.
plot_items parse_items() {
    plot_items items;
    int line_num = 0, point_num = 0;
    int xparam = 0;
    curve_plot *xtitle_owner = nullptr;  // first function of the current parametric pair
    std::unique_ptr<curve_plot> *tp_ptr = &first_plot;
    for (;;) {
        if (END_OF_COMMAND()) int_error("function to plot expected", c_token);
        const int start_token = c_token;
        if (is_definition(c_token)) {
            define();
        } else {
            items.count++;
            curve_plot *this_plot;
            std::string default_title;
            if (isstring(c_token)) {
                if (parametric && xparam)
                    int_error("previous parametric function not fully specified", c_token);
                if (!items.some_data) {
                    if (autoscale_lx) {
                        xmin = SCALE_LIMIT;
                        xmax = -SCALE_LIMIT;
                    }
                    items.some_data = true;
                }
                if (!*tp_ptr) *tp_ptr = cp_alloc(100);
                this_plot = tp_ptr->get();
                this_plot->kind = kind_data;
                this_plot->style = data_style;
                default_title = token_text(c_token);
                get_data(this_plot);
            } else {
                if (parametric) xparam = 1 - xparam;
                if (!*tp_ptr) *tp_ptr = cp_alloc(0);
                this_plot = tp_ptr->get();
                // samples + 1 slots: no curve holds INT32_MAX + 1 points.
                if (samples == INT32_MAX) out_of_memory("curve points");
                cp_extend(this_plot, samples + 1);
                this_plot->kind = kind_function;
                this_plot->style = func_style;
                dummy_func = &plot_func;
                temp_at();
                dummy_func = nullptr;
                m_capture(default_title, start_token, c_token - 1);
            }

            std::string title_text;
            switch (parse_title_clause(parametric && xparam, &title_text)) {
            case title_clause::given:
                // The pair's title is the one given on its second function.
                if (parametric && xtitle_owner && xtitle_owner->title) xtitle_owner->title->clear();
                this_plot->title = std::move(title_text);
                break;
            case title_clause::none:
                // A reused record must not keep the title of an abandoned command.
                this_plot->title.reset();
                if (xparam) xtitle_owner = nullptr;
                break;
            case title_clause::omitted:
                this_plot->title = default_title;
                if (xparam) xtitle_owner = this_plot;
                break;
            }

            this_plot->line_type = line_num;
            this_plot->point_type = point_num;
            parse_style_and_types(&this_plot->style, &this_plot->line_type, &this_plot->point_type,
                                  parametric && xparam);
            if (!xparam) {
                if (this_plot->style == STYLE_POINTS || this_plot->style == STYLE_LINESPOINTS ||
                    this_plot->style == STYLE_ERRORBARS)
                    point_num++;
                line_num++;
            }
            if (this_plot->kind == kind_data) adjust_yrange(this_plot);
            // The pair is complete: a later item's title clause must not clear its title.
            if (!xparam) xtitle_owner = nullptr;
            tp_ptr = &this_plot->next;
            items.ends.push_back(c_token);
        }
        if (equals(c_token, ","))
            c_token++;
        else
            break;
    }
    if (parametric && xparam) int_error("parametric function not fully specified", WITHOUT_CARET);
    return items;
}

// Samples one function item at samples points from x_lo in steps of x_step; x_function: the
// x part of a parametric pair, which widens no y range.
void sample_function(curve_plot *cp, const action_table *at, bool x_function, double x_lo,
                     double x_step) {
    const bool logflag = x_function ? is_log_x : is_log_y;
    const double lbl = x_function ? log_base_log_x : log_base_log_y;
    // Runs of 256 samples: the evaluator reads the floating-point status once per run.
    constexpr int RUN = 256;
    double arg[RUN];
    num_value value[RUN];
    bool undef[RUN];
    for (int i = 0; i < samples; i++) {
        const int k = i % RUN;
        if (k == 0) {
            check_interrupt();
            const int m = std::min(RUN, samples - i);
            for (int j = 0; j < m; j++) {
                const double xj = x_lo + (i + j) * x_step;
                arg[j] = is_log_x ? std::pow(base_log_x, xj) : xj;
            }
            evaluate_samples(at, &plot_func, arg, nullptr, m, value, undef);
        }
        const double x = x_lo + i * x_step;
        const num_value &a = value[k];
        const bool sample_undefined = undef[k];
        plot_point &p = cp->points[static_cast<size_t>(i)];
        p.x = static_cast<float>(x);
        p.z = -1;
        p.ylow = p.yhigh = 0;
        const double v = real(&a);
        if (sample_undefined || std::fabs(imag(&a)) > zero || (logflag && v < 0) ||
            !fits_float(v)) {
            p.state = undefined_point;
            p.y = 0;
            continue;
        }
        if (logflag) {
            if (v == 0) {
                p.state = out_of_range;
                p.y = static_cast<float>(-SCALE_LIMIT);
                continue;
            }
            p.y = static_cast<float>(std::log(v) / lbl);
        } else {
            p.y = static_cast<float>(v);
        }
        if (!autoscale_ly && !polar) {
            p.state = between(v, ymin, ymax) ? in_range : out_of_range;
        } else {
            p.state = in_range;
            if (autoscale_ly && !x_function) widen(v, &ymin, &ymax);
        }
    }
    cp->count = samples;
}

// The second pass, over the final range: samples every function item; data items and every
// item's options were dealt with by the first pass.
void sample_items(const std::vector<int> &ends, double x_lo, double x_step) {
    std::unique_ptr<curve_plot> *tp_ptr = &first_plot;
    int xparam = 0;
    size_t item = 0;
    for (;;) {
        if (is_definition(c_token)) {
            define();
        } else {
            curve_plot *this_plot = tp_ptr->get();
            if (!isstring(c_token)) {
                if (parametric) xparam = 1 - xparam;
                dummy_func = &plot_func;
                const action_table *at = temp_at();
                dummy_func = nullptr;
                sample_function(this_plot, at, parametric && xparam, x_lo, x_step);
            }
            c_token = ends[item++];
            tp_ptr = &this_plot->next;
        }
        if (equals(c_token, ","))
            c_token++;
        else
            break;
    }
    tp_ptr->reset();  // records left from an abandoned command
}

}  // namespace

void eval_plots() {
    range_guard guard;

    if (autoscale_ly) {
        ymin = SCALE_LIMIT;
        ymax = -SCALE_LIMIT;
    } else if (is_log_y && (ymin <= 0 || ymax <= 0)) {
        int_error("y range must be above 0 for log scale!", WITHOUT_CARET);
    }

    const int begin_token = c_token;
    plot_items items = parse_items();
    // The command ends here; what follows must be another command.
    const int end_token = c_token;

    if (parametric) {
        std::swap(autoscale_lx, autoscale_lt);
        std::swap(xmin, tmin);
        std::swap(xmax, tmax);
        guard.swapped = true;
    }

    if (range_is_empty(xmin, xmax, is_log_x, log_base_log_x)) {
        if (autoscale_lx) {
            fprintf(stderr, "Warning: empty %c range [%g:%g], ", parametric ? 't' : 'x', xmin,
                    xmax);
            widen_empty(&xmin, &xmax);
            fprintf(stderr, "adjusting to [%g:%g]\n", xmin, xmax);
        } else {
            int_error("x range is less than `zero`", c_token);
        }
    }
    if (xmin == SCALE_LIMIT || xmax == -SCALE_LIMIT) int_error("x range is invalid", c_token);

    double x_lo = xmin, x_hi = xmax;
    if (is_log_x) {
        if (xmin <= 0 || xmax <= 0)
            int_error("x range must be greater than 0 for log scale!", WITHOUT_CARET);
        x_lo = std::log(xmin) / log_base_log_x;
        x_hi = std::log(xmax) / log_base_log_x;
    }
    if (samples < 2) int_error("sampling rate must be > 1; sampling unchanged", WITHOUT_CARET);
    const double x_step = (x_hi - x_lo) / (samples - 1);

    // Second pass: sample the functions over the now final range.
    c_token = begin_token;
    sample_items(items.ends, x_lo, x_step);
    c_token = end_token;

    if (range_is_empty(ymin, ymax, is_log_y, log_base_log_y)) {
        if (autoscale_ly) {
            fprintf(stderr, "Warning: empty y range [%g:%g], ", ymin, ymax);
            widen_empty(&ymin, &ymax);
            fprintf(stderr, "adjusting to [%g:%g]\n", ymin, ymax);
        } else {
            int_error("y range is less than `zero`", c_token);
        }
    }
    double y_lo = ymin, y_hi = ymax;
    // A range that autoscaling never reached keeps its sentinels for "all points undefined!".
    if (is_log_y && ymin != SCALE_LIMIT && ymax != -SCALE_LIMIT) {
        if (ymin <= 0 || ymax <= 0)
            int_error("y range must be above 0 for log scale!", WITHOUT_CARET);
        y_lo = std::log(ymin) / log_base_log_y;
        y_hi = std::log(ymax) / log_base_log_y;
    }

    // The saved text stops before a ";", so that replot can append items to it.
    int last = c_token - 1;
    m_capture(replot_line, plot_token, last);

    if (parametric) {
        std::swap(autoscale_lx, autoscale_lt);
        std::swap(xmin, tmin);
        std::swap(xmax, tmax);
        guard.swapped = false;
        if (items.some_data && autoscale_lx) autoscale_lx = false;
        parametric_fixup(first_plot, &items.count, &x_lo, &x_hi);
    }

    if (std::string_view(current_term().name) == "table")
        print_table();
    else
        do_plot(first_plot.get(), items.count, x_lo, x_hi, y_lo, y_hi);
    cp_free(first_plot);
}
