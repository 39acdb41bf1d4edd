// The splot command, the surface records and the entry points of the 3D stages.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "plot2d/plot.h"

constexpr int CONTOUR_LABEL_LIMIT = 15;  // level text kept for the key

// One row or column of a surface.
struct iso_curve {
    std::unique_ptr<iso_curve> next;
    int capacity = 0;  // == points.size()
    int count = 0;
    point_array points;
    ~iso_curve();  // iterative: long lists must not recurse
};

// One contour line; every point's z is the level.
struct contour_line {
    std::unique_ptr<contour_line> next;
    std::vector<plot_point> points;
    int count = 0;       // == points.size()
    char new_level = 0;  // set on the first line of each level
    std::string label;   // at most CONTOUR_LABEL_LIMIT characters
    ~contour_line();
};

// One item of a splot command.
struct surface_plot {
    std::unique_ptr<surface_plot> next;
    int kind = kind_function_3d;
    int style = STYLE_LINES;
    std::optional<std::string> title;  // none or empty: no key entry
    int line_type = 0;
    int point_type = 0;
    bool is_grid = false;
    int rows_read = 0;
    std::unique_ptr<contour_line> contours;
    std::unique_ptr<iso_curve> iso_curves;
    ~surface_plot();
};

// Surfaces of the running splot; empty between commands.
extern std::unique_ptr<surface_plot> first_3dplot;

// Records.
std::unique_ptr<iso_curve> iso_alloc(int num);
void iso_extend(iso_curve *ip, int num);
void iso_free(std::unique_ptr<iso_curve> &ip);  // frees one curve; its successor takes its place
std::unique_ptr<surface_plot> sp_alloc(int num_samp_1, int num_iso_1, int num_samp_2,
                                       int num_iso_2);
void sp_replace(surface_plot *sp, int num_samp_1, int num_iso_1, int num_samp_2, int num_iso_2);
void sp_free(std::unique_ptr<surface_plot> &sp);  // frees sp and every surface after it

// The command.
void plot3drequest();
void eval_3dplots();
// Merges each x, y, z function triple into one surface; count and limits are in-out.
void parametric_3dfixup(std::unique_ptr<surface_plot> &start, int *plot_num, double *x_min,
                        double *x_max, double *y_min, double *y_max, double *z_min, double *z_max);
void print_3dtable();

// Data files (reader state kept between the blocks of one file).
extern bool more_data_fp;
// Reads the next surface into this_plot. With more_data_fp clear it closes any file left
// open, takes the name and file options at c_token and leaves c_token after them; with it
// set it continues the open file and reads no tokens. splot clears more_data_fp when it
// starts, and calls again for each further block while the flag stays set.
void get_3ddata(surface_plot *this_plot);

// Replaces a data surface's curves by an inverse-distance-weighted regular grid.
void grid_nongrid_data(surface_plot *this_plot);

// Contour lines of a grid surface of num_isolines rows; levels_list holds
// MAX_DISCRETE_LEVELS values.
std::unique_ptr<contour_line> contour(int num_isolines, iso_curve *iso_lines, int levels,
                                      int points, int kind, int order, int levels_kind,
                                      const double *levels_list);

// Draws the first pcount surfaces of plots; limits are in log space on logarithmic axes.
void do_3dplot(surface_plot *plots, int pcount, double x_min, double x_max, double y_min,
               double y_max, double z_min, double z_max);
