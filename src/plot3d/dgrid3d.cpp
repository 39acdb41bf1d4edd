// Gridding of scattered data: each node of a regular grid over the data's x and y extent
// takes the inverse-distance-weighted mean of every data point's z.
#include <cmath>

#include "core/settings.h"
#include "core/util.h"
#include "plot3d/plot3d.h"

namespace {

double distance_measure(double a, double b, int norm) {
    switch (norm) {
    case 1: return a + b;
    case 2: return a * a + b * b;
    case 4: {
        double s = a * a + b * b;
        return s * s;
    }
    case 8: {
        double s = a * a + b * b;
        s *= s;
        return s * s;
    }
    case 16: {
        double s = a * a + b * b;
        s *= s;
        s *= s;
        return s * s;
    }
    default: return std::pow(a, norm) + std::pow(b, norm);
    }
}

}  // namespace

void grid_nongrid_data(surface_plot *this_plot) {
    const int rows = dgrid3d_row_fineness, cols = dgrid3d_col_fineness;
    if (rows < 2 || cols < 2)
        int_error("dgrid3d needs at least 2 rows and 2 columns", WITHOUT_CARET);

    // A surface without points stays as it is; the "no data" path reports it.
    bool any = false;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    for (const iso_curve *ic = this_plot->iso_curves.get(); ic; ic = ic->next.get()) {
        for (int k = 0; k < ic->count; k++) {
            const plot_point &p = ic->points[static_cast<size_t>(k)];
            // A point whose line had a missing value takes no part in the grid.
            if (p.state == undefined_point) continue;
            if (!any) {
                x_min = x_max = p.x;
                y_min = y_max = p.y;
                any = true;
            }
            if (p.x < x_min) x_min = p.x;
            if (p.x > x_max) x_max = p.x;
            if (p.y < y_min) y_min = p.y;
            if (p.y > y_max) y_max = p.y;
        }
    }
    if (!any) return;

    const double dy = (y_max - y_min) / (rows - 1);
    const double dx = (x_max - x_min) / (cols - 1);
    std::unique_ptr<iso_curve> columns;
    for (int i = 0; i < cols; i++) {
        std::unique_ptr<iso_curve> ic = iso_alloc(rows + 1);
        const double x = x_min + i * dx;
        for (int j = 0; j < rows; j++) {
            check_interrupt();
            const double y = y_min + j * dy;
            double sum_w = 0, sum_wz = 0;
            for (const iso_curve *dc = this_plot->iso_curves.get(); dc; dc = dc->next.get()) {
                for (int k = 0; k < dc->count; k++) {
                    const plot_point &p = dc->points[static_cast<size_t>(k)];
                    if (p.state == undefined_point) continue;
                    const double d = distance_measure(std::fabs(p.x - x), std::fabs(p.y - y),
                                                      dgrid3d_norm_value);
                    // A coinciding point dominates; a nearly coinciding one must not reach
                    // infinity and turn the mean into inf/inf.
                    double w = d == 0 ? SCALE_LIMIT : 1 / d;
                    if (w > SCALE_LIMIT) w = SCALE_LIMIT;
                    sum_w += w;
                    sum_wz += w * p.z;
                }
            }
            plot_point &g = ic->points[static_cast<size_t>(j)];
            g.x = static_cast<float>(x);
            g.y = static_cast<float>(y);
            if (sum_w > 0 && std::isfinite(sum_wz / sum_w)) {
                g.z = static_cast<float>(sum_wz / sum_w);
                g.state = in_range;
            } else {
                // Every distance overflowed: no weight to average with.
                g.z = 0;
                g.state = undefined_point;
            }
        }
        ic->count = rows;
        ic->next = std::move(columns);
        columns = std::move(ic);
    }
    this_plot->iso_curves = std::move(columns);
    this_plot->rows_read = cols;
    this_plot->is_grid = true;
}
