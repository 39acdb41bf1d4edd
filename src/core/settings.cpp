// Definitions of the global plot settings with the values a fresh program starts with.
#include "core/settings.h"

#include "core/helpers.h"

// Gives storage and start values to the plot settings that the header declares extern. They are
// process-wide mutable state, so a type or array size changed here must change in the header too.
// The label, arrow and tic lists start empty and own their records, which the destructors below
// take apart. Two functions at the end turn stored style and justification codes into words.
bool autoscale_x = true, autoscale_y = true, autoscale_z = true, autoscale_t = true,
     autoscale_r = true, autoscale_u = true, autoscale_v = true;
bool autoscale_lx = true, autoscale_ly = true, autoscale_lz = true, autoscale_lt = true,
     autoscale_lu = true, autoscale_lv = true;
double xmin = -10, xmax = 10, ymin = -10, ymax = 10, zmin = -10, zmax = 10;
double tmin = -5, tmax = 5, umin = -5, umax = 5, vmin = -5, vmax = 5;
double rmin = 0, rmax = 10;

int samples = 100, samples_1 = 100, samples_2 = 100;
int iso_samples_1 = 10, iso_samples_2 = 10;
double zero = 1e-8;

int data_style = STYLE_POINTS, func_style = STYLE_LINES;
double boxwidth = -1;
bool clip_points = false, clip_lines1 = true, clip_lines2 = false;
bool draw_border = true, draw_surface = true;
bool timedate = false;
int time_xoffset = 0, time_yoffset = 0;
std::string dummy_var[DUMMY_LIMIT] = {"x", "y", ""};
std::string xformat = "%g", yformat = "%g", zformat = "%g";
bool grid = false;
int key = -1;
double key_x = 0, key_y = 0, key_z = 0;

bool is_log_x = false, is_log_y = false, is_log_z = false;
double base_log_x = 0, base_log_y = 0, base_log_z = 0;
double log_base_log_x = 0, log_base_log_y = 0, log_base_log_z = 0;

bool parametric = false, polar = false;
int angles_format = 0;
bool hidden3d = false;
bool label_contours = true;
int mapping3d = 0;

float xsize = 1, ysize = 1, zsize = 1;
float surface_rot_x = 60, surface_rot_z = 30, surface_scale = 1, surface_zscale = 1;

std::string title, xlabel, ylabel, zlabel;
int title_xoffset = 0, title_yoffset = 0, xlabel_xoffset = 0, xlabel_yoffset = 0;
int ylabel_xoffset = 0, ylabel_yoffset = 0, zlabel_xoffset = 0, zlabel_yoffset = 0;
double loff = 0, roff = 0, toff = 0, boff = 0;

int draw_contour = 0;
int contour_pts = 5, contour_kind = 0, contour_order = 4, contour_levels = 5;
int levels_kind = 0;
// The array carries no count of its own, so an index must stay below MAX_DISCRETE_LEVELS, that is
// 0 to 29.
double levels_list[MAX_DISCRETE_LEVELS] = {};

bool dgrid3d = false;
int dgrid3d_row_fineness = 10, dgrid3d_col_fineness = 10, dgrid3d_norm_value = 1;

bool xzeroaxis = true, yzeroaxis = true;
bool xtics = true, ytics = true, ztics = true;
bool tic_in = true;
float ticslevel = 0.5f;

std::unique_ptr<user_label> first_label;
std::unique_ptr<user_arrow> first_arrow;
tic_definition xticdef, yticdef, zticdef;

// The body runs before the member next is destroyed, so release_list gets the whole tail. With
// records 1, 2 and 3, deleting 1 frees 2 only after 3 has been moved out of it; each nested
// destructor then sees an empty next and the recursion stays one level deep.
user_label::~user_label() { release_list(next); }
user_arrow::~user_arrow() { release_list(next); }
tic_mark::~tic_mark() { release_list(next); }

// The words by which show and save name a plot style and a label justification.
const char *style_word(int style) {
    // STYLE_STEPS has no case of its own: it and every value outside the enum give "steps", so a
    // new style needs its case here.
    switch (style) {
    case STYLE_LINES: return "lines";
    case STYLE_POINTS: return "points";
    case STYLE_IMPULSES: return "impulses";
    case STYLE_LINESPOINTS: return "linespoints";
    case STYLE_DOTS: return "dots";
    case STYLE_ERRORBARS: return "errorbars";
    case STYLE_BOXES: return "boxes";
    case STYLE_BOXERROR: return "boxerrorbars";
    default: return "steps";
    }
}

const char *justification_word(int justification) {
    switch (justification) {
    case 0: return "left";
    case 1: return "centre";
    default: return "right";
    }
}
