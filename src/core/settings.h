// The global plot settings with their defaults and the label, arrow and tic-definition
// records: plain data that every layer above reads.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "core/util.h"

// Start value of autoscaled ranges: the largest single-precision value halved, exact in float.
constexpr double SCALE_LIMIT = 0x1.fffffep+126;

// Plot styles, as stored in data_style, func_style and the plot records.
enum {
    STYLE_LINES = 0,
    STYLE_POINTS = 1,
    STYLE_IMPULSES = 2,
    STYLE_LINESPOINTS = 3,
    STYLE_DOTS = 4,
    STYLE_ERRORBARS = 5,
    STYLE_BOXES = 6,
    STYLE_BOXERROR = 7,
    STYLE_STEPS = 8
};

constexpr int FORMAT_LIMIT = 50;         // set format keeps at most this many characters
constexpr int LABEL_LIMIT = 1024;        // titles, axis labels and user label texts
constexpr int TIC_LABEL_LIMIT = 50;      // user tic labels
constexpr int MAX_DISCRETE_LEVELS = 30;  // size of levels_list

// Ranges and autoscaling.
extern bool autoscale_x, autoscale_y, autoscale_z, autoscale_t, autoscale_r, autoscale_u,
    autoscale_v;
extern bool autoscale_lx, autoscale_ly, autoscale_lz, autoscale_lt, autoscale_lu, autoscale_lv;
extern double xmin, xmax, ymin, ymax, zmin, zmax;
extern double tmin, tmax, umin, umax, vmin, vmax;
extern double rmin, rmax;

// Sampling.
extern int samples, samples_1, samples_2;
extern int iso_samples_1, iso_samples_2;
extern double zero;

// Styles and drawing.
extern int data_style, func_style;
extern double boxwidth;  // negative: automatic
extern bool clip_points, clip_lines1, clip_lines2;
extern bool draw_border, draw_surface;
extern bool timedate;
extern int time_xoffset, time_yoffset;
extern std::string dummy_var[DUMMY_LIMIT];     // "x", "y", ""
extern std::string xformat, yformat, zformat;  // at most FORMAT_LIMIT characters, checked safe
extern bool grid;
extern int key;  // -1 default place, 0 none, 1 at key_x, key_y, key_z
extern double key_x, key_y, key_z;

// Logarithmic axes: the base and its natural logarithm.
extern bool is_log_x, is_log_y, is_log_z;
extern double base_log_x, base_log_y, base_log_z;
extern double log_base_log_x, log_base_log_y, log_base_log_z;

// Modes.
extern bool parametric, polar;
extern int angles_format;  // 0 radians, 1 degrees
extern bool hidden3d;
extern bool label_contours;
extern int mapping3d;  // 0 cartesian, 1 spherical, 2 cylindrical

// Size and view.
extern float xsize, ysize, zsize;
extern float surface_rot_x, surface_rot_z, surface_scale, surface_zscale;

// Titles and axis labels (at most LABEL_LIMIT characters) with offsets in characters.
extern std::string title, xlabel, ylabel, zlabel;
extern int title_xoffset, title_yoffset, xlabel_xoffset, xlabel_yoffset;
extern int ylabel_xoffset, ylabel_yoffset, zlabel_xoffset, zlabel_yoffset;
extern double loff, roff, toff, boff;

// Contours.
extern int draw_contour;  // 0 none, 1 base, 2 surface, 3 both
extern int contour_pts, contour_kind, contour_order, contour_levels;
extern int levels_kind;  // 0 automatic, 1 incremental, 2 discrete
extern double levels_list[MAX_DISCRETE_LEVELS];

// Gridding of scattered data.
extern bool dgrid3d;
extern int dgrid3d_row_fineness, dgrid3d_col_fineness, dgrid3d_norm_value;

// Axes and tics.
extern bool xzeroaxis, yzeroaxis;
extern bool xtics, ytics, ztics;
extern bool tic_in;
extern float ticslevel;

// One user text label; the list is kept in ascending, unique tag order.
struct user_label {
    std::unique_ptr<user_label> next;
    int tag = 0;
    double x = 0, y = 0, z = 0;
    int justification = 0;  // 0 left, 1 centre, 2 right
    std::string text;       // at most LABEL_LIMIT characters
    ~user_label();          // unlinks the tail iteratively (no deep recursion)
};

// One user arrow; the list is kept in ascending, unique tag order.
struct user_arrow {
    std::unique_ptr<user_arrow> next;
    int tag = 0;
    double sx = 0, sy = 0, sz = 0;
    double ex = 0, ey = 0, ez = 0;
    int head = 1;  // 1: head at the tip
    ~user_arrow();
};

// One tic of a user list; without a label the axis's number format is used.
struct tic_mark {
    double position = 0;
    std::optional<std::string> label;  // at most TIC_LABEL_LIMIT characters
    std::unique_ptr<tic_mark> next;
    ~tic_mark();
};

enum { TIC_COMPUTED = 1, TIC_SERIES = 2, TIC_USER = 3, TIC_MONTH = 4, TIC_DAY = 5 };

// How one axis gets its tics. start/increment/end matter for TIC_SERIES (end == SCALE_LIMIT:
// up to the end of the axis), first_mark for TIC_USER (null for every other kind).
struct tic_definition {
    int kind = TIC_COMPUTED;
    double start = 0, increment = 0, end = 0;
    std::unique_ptr<tic_mark> first_mark;
};

extern std::unique_ptr<user_label> first_label;
extern std::unique_ptr<user_arrow> first_arrow;
extern tic_definition xticdef, yticdef, zticdef;

// The words by which show and save name a plot style and a label justification.
const char *style_word(int style);
const char *justification_word(int justification);
