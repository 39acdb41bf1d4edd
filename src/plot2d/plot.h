// The plot and replot commands, the 2D plot records and the routines that fill them.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "expr/eval.h"

// Per-curve point limit; the message text is historical and kept on purpose.
constexpr int MAX_CURVE_POINTS = 32700;

enum point_state { in_range = 0, out_of_range = 1, undefined_point = 2 };
enum plot_kind { kind_function = 0, kind_data = 1, kind_function_3d = 2, kind_data_3d = 3 };

struct plot_point {
    int state = undefined_point;
    float x = 0, y = 0, z = -1, ylow = 0, yhigh = 0;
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
    std::vector<plot_point> points;
    ~curve_plot();  // iterative, so a long list cannot overflow the stack
};

extern std::unique_ptr<curve_plot> first_plot;
extern udf_entry plot_func;

void plotrequest();
void eval_plots();

// Stores point i of a data curve from raw user values and classifies it.
void store2d_point(curve_plot *cp, int i, double x, double y, double ylow, double yhigh,
                   double width);
int adjustlog(int state, float *value, double log_base_log);
void adjust_yrange(curve_plot *cp);
void parametric_fixup(std::unique_ptr<curve_plot> &first, int *count, double *x_min, double *x_max);

std::unique_ptr<curve_plot> cp_alloc(int n);
void cp_extend(curve_plot *cp, int n);
void cp_free(std::unique_ptr<curve_plot> &cp);

// Table output of the running command's curves.
void print_table();
