// The 3D renderer: view transformation, frame and tics, surfaces, contours and hidden-line
// removal. Its state lives in its own namespace because the 2D renderer owns the plain names
// of the plot area (xleft, ...).
#pragma once
#include <string>

#include "plot3d/plot3d.h"

namespace g3d {

using transform_matrix = double[4][4];

void mat_unit(transform_matrix m);
void mat_trans(double tx, double ty, double tz, transform_matrix m);
void mat_scale(double sx, double sy, double sz, transform_matrix m);
void mat_rot_x(double angle, transform_matrix m);
void mat_rot_y(double angle, transform_matrix m);
void mat_rot_z(double angle, transform_matrix m);
void mat_mult(transform_matrix result, transform_matrix a, transform_matrix b);

// View state of the picture being drawn.
extern transform_matrix trans_mat;
extern double x_min3d, x_max3d, y_min3d, y_max3d, z_min3d, z_max3d;
extern double real_z_min3d, real_z_max3d;
extern double xscale3d, yscale3d, zscale3d;
extern int xleft, xright, ybot, ytop, xmiddle, ymiddle, xscaler, yscaler;
extern double min_sx_ox, min_sx_oy, min_sy_ox, min_sy_oy;

void map3d_xy(double x, double y, double z, int *xt, int *yt);
int map3d_z(double x, double y, double z);
// Plot area from the current terminal; scaling is the result of its scale entry.
void boundary3d(int scaling);
// Automatic tic step of axis 'x', 'y' or 'z'; -1 when the axis is too short on the device.
double make_3dtics(double tmin, double tmax, char axis, bool logscale, double base);

// Line primitive: clipped to the plot area and, while hidden_active, hidden behind surfaces.
extern int move_pos_x, move_pos_y;
extern bool suppressMove, hidden_active, hidden_no_update;
void clip_move(int x, int y);
void clip_vector(int x, int y);
int clip_point(int x, int y);
void clip_put_text(int x, int y, const std::string &text);
void draw_clip_line(int x1, int y1, int x2, int y2);
void setlinestyle(int type);

// The coverage raster of hidden-line removal.
void init_hidden_line_removal();
void reset_hidden_line_removal();
void term_hidden_line_removal();
// True when the cell of device point (x, y) is covered; false outside the raster.
bool hidden_cell_covered(int x, int y);
// Marks the cells of the device rectangle as covered (tests build a raster with it).
void hidden_cover_box(int x1, int y1, int x2, int y2);
void plot3d_hidden(surface_plot *plots, int pcount);

// The whole picture; do_3dplot calls it.
void draw_3dplot(surface_plot *plots, int pcount, double x_min, double x_max, double y_min,
                 double y_max, double z_min, double z_max);

}  // namespace g3d
