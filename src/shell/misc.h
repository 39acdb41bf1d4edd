// Script loading, the load and reread commands, pause, and the two shell escapes.
#pragma once
#include <cstdio>

// Loads a whole file (fp may be null: reported as an open failure). Takes ownership of fp.
void load_file(FILE *fp, const char *name);
FILE *lf_top();
// Closes every file being loaded and restores the reader state of the outermost level.
void load_file_error();
enum class line_read { ok, end_of_file, too_long };
// Reads one whole physical line from fp into input_line at start, without its line end.
// A line that does not fit the room a fixed buffer of LINE_CAPACITY would leave is answered
// too_long (the caller counts it, then reports); with consume_rest the rest of it is read and
// dropped first, so it does not come back as the next line.
line_read read_physical_line(FILE *fp, int start, bool consume_rest);

void load_command();
void reread_command();
void pause_command();
void do_system();
void do_shell();

constexpr int LOAD_DEPTH_LIMIT = 250;
