// The pieces of options that the table of options calls and that need more than a line:
// set parsers (set.cpp), show reports (show.cpp) and save writers (save.cpp).
#pragma once
#include <cstdio>
#include <string>

struct tic_definition;

// ---- set: each is entered with the cursor on its keyword and steps past what it reads ----
void set_autoscale(bool on);
void set_boxwidth();
void set_clip(bool on);
void set_mapping();
void set_contour();
void set_cntrparam();
// "data" or "function", then "style" and a style word.
void set_style(int *style);
void set_dgrid3d();
void set_dummy();
void set_format();
void set_logscale();
void set_nologscale();
void set_offsets();
void set_parametric(bool on);
void set_polar(bool on);
void set_angles();
void set_key();
void set_tics();
// The forms of one axis's tic option, in the order of its row.
enum { TICS_MONTHS, TICS_DAYS, TICS_GIVEN, TICS_OFF };
void set_axis_tics(int form, bool &on, tic_definition &def);
void set_ticslevel();
void set_samples();
void set_isosamples();
void set_size();
void set_time();
void set_range(double &low, double &high, bool &autoscale);
void set_view();
void set_zero();

// ---- show: the reports, written to standard error ----
void show_autoscale();
void show_border();
void show_boxwidth();
void show_clip();
void show_mapping();
void show_contour();
void show_dgrid3d();
void show_dummy();
void show_format();
void show_style(const char *name, int style);
void show_logscale();
void show_offsets();
void show_output();
void show_title();
void show_xlabel();
void show_ylabel();
void show_zlabel();
void show_xzeroaxis();
void show_yzeroaxis();
void show_label(int tag);
void show_arrow(int tag);
void show_grid();
void show_key();
void show_plot();
void show_parametric();
void show_polar();
void show_angles();
void show_time();
void show_surface();
void show_hidden3d();
void show_label_contours();
void show_ticdef(bool on, char letter, const tic_definition &def);
void show_tics(bool x, bool y, bool z);
void show_samples();
void show_isosamples();
void show_size();
void show_term();
void show_view();
void show_range(char letter, double min, double max);
void show_variables();
void show_zero();
// The options that read more than their keyword: cursor on the keyword.
void show_arrow_option();
void show_label_option();
void show_data_option();
void show_functions_option();

// ---- save: each writes its option's lines ----
// The on/off prefix of a saved flag.
inline const char *off_prefix(bool on) { return on ? "" : "no"; }
// A text as a string of the command language, quoted so that it reads back unchanged.
std::string quoted(const std::string &text);
// An int as the command language reads it back (INT32_MIN as "-2147483647-1").
std::string saved_int(int v);
void save_output(FILE *fp);
void save_key(FILE *fp);
void save_labels(FILE *fp);
void save_arrows(FILE *fp);
void save_logscale(FILE *fp);
void save_parametric(FILE *fp);
void save_contour(FILE *fp);
void save_cntrparam(FILE *fp);
void save_dgrid3d(FILE *fp);
void save_xyzlabel(FILE *fp, const char *name, const std::string &text, int xoff, int yoff);
void save_tics(FILE *fp, bool on, char letter, const tic_definition &def);
void save_time(FILE *fp);
void save_autoscale(FILE *fp);
void save_set_all(FILE *fp);
