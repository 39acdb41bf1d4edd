// The plot and replot commands, the 2D plot records and the routines that fill them.
#pragma once
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/settings.h"
#include "expr/eval.h"

enum point_state { in_range = 0, out_of_range = 1, undefined_point = 2 };
enum plot_kind { kind_function = 0, kind_data = 1, kind_function_3d = 2, kind_data_3d = 3 };

// 24 bytes: the state and five single-precision coordinates (z for surfaces, ylow and yhigh
// for error bars).
struct plot_point {
    int state = undefined_point;
    float x = 0, y = 0, z = -1, ylow = 0, yhigh = 0;
};
static_assert(std::is_trivially_copyable_v<plot_point> && sizeof(plot_point) == 24);

// The points of one curve or iso-curve in one block. It grows in place (realloc), so a large
// curve is neither copied nor held twice while it grows. New points are plot_point{}.
class point_array {
public:
    point_array() = default;
    point_array(const point_array &) = delete;
    point_array &operator=(const point_array &) = delete;
    ~point_array() { std::free(p_); }
    plot_point *data() { return p_; }
    const plot_point *data() const { return p_; }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    plot_point &operator[](size_t i) { return p_[i]; }
    const plot_point &operator[](size_t i) const { return p_[i]; }
    plot_point *begin() { return p_; }
    plot_point *end() { return p_ + n_; }
    const plot_point *begin() const { return p_; }
    const plot_point *end() const { return p_ + n_; }
    // Throws std::bad_alloc when the block cannot grow; the points kept stay as they were.
    // Unfilled, new points are left as they come (for a caller that writes each in turn).
    void resize(size_t n, bool fill = true);
    void release() {
        std::free(p_);
        p_ = nullptr;
        n_ = 0;
    }

private:
    plot_point *p_ = nullptr;
    size_t n_ = 0;
};

struct curve_plot {
    std::unique_ptr<curve_plot> next;
    int kind = kind_function;
    int style = STYLE_LINES;
    std::optional<std::string> title;  // none or empty: no key entry
    int line_type = 0;
    int point_type = 0;
    int capacity = 0;  // == points.size()
    int count = 0;
    point_array points;
    ~curve_plot();  // iterative, so a long list cannot overflow the stack
};

extern std::unique_ptr<curve_plot> first_plot;
extern udf_entry plot_func;

void plotrequest();
void eval_plots();

// A range is empty when its ends lie within `zero` of each other; on a logarithmic axis that
// is measured between their logarithms, so a range of tiny positive values is no empty range.
bool range_is_empty(double lo, double hi, bool is_log, double log_base_log);

// Stores point i of a data curve from raw user values and classifies it.
void store2d_point(curve_plot *cp, int i, double x, double y, double ylow, double yhigh,
                   double width);
int adjustlog(int state, float *value, double log_base_log);
void adjust_yrange(curve_plot *cp);
void parametric_fixup(std::unique_ptr<curve_plot> &first, int *count, double *x_min, double *x_max);

std::unique_ptr<curve_plot> cp_alloc(int n);
// fill false: the new points are left unwritten, for a reader that writes each in turn.
void cp_extend(curve_plot *cp, int n, bool fill = true);
void cp_free(std::unique_ptr<curve_plot> &cp);

// Table output of the running command's curves.
void print_table();
