// Script loading, the load and reread commands, pause, and the two shell escapes.
#pragma once
#include <cstdio>

// Loads a whole file (fp may be null: reported as an open failure). Takes ownership of fp.
void load_file(FILE *fp, const char *name);
FILE *lf_top();
// Closes every file being loaded and restores the reader state of the outermost level.
void load_file_error();
// Reads one physical line from fp into input_line at start. Returns false at end of file
// (input_line terminated at start). Reports "Input line too long" when it does not fit.
// *newline tells whether the line ended with a newline.
bool read_physical_line(FILE *fp, int start, bool *newline);

void load_command();
void reread_command();
void pause_command();
void do_system();
void do_shell();

constexpr int LOAD_DEPTH_LIMIT = 250;
