// The 2D renderer: frame, tics, labels, arrows, key and curves.
#pragma once
#include "plot2d/plot.h"

extern unsigned int xleft, xright, ybot, ytop;
extern double x_min, x_max, y_min, y_max;
extern double xscale, yscale;

void do_plot(curve_plot *first, int count, double xmin_in, double xmax_in, double ymin_in,
             double ymax_in);

double make_tics(double tmin, double tmax, bool logscale, double base);
double dbl_raise(double x, int n);
// coord, or its logarithm on a logarithmic axis; a coord <= 0 there ends the picture with an
// error naming what ("label", "arrow", "key") and the axis letter.
double LogScale(double coord, bool is_log, double log_base_log, const char *what, const char *axis);
// Device coordinate of a plot-unit value, clamped to the device range.
unsigned int map_x(double v);
unsigned int map_y(double v);

bool edge_intersect(const plot_point *points, int i, double *ex, double *ey);
bool two_edge_intersect(const plot_point *points, int i, double lx[2], double ly[2]);
void edge_intersect_steps(const plot_point *points, int i, double *ex, double *ey);
bool two_edge_intersect_steps(const plot_point *points, int i, double lx[2], double ly[2]);
void polar_xform(curve_plot *first, int count);

// The date stamp text: ctime of SOURCE_DATE_EPOCH when set, else of the current time.
std::string date_stamp_text();
