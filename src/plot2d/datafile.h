// Text data files of 2D plots: item options, the checked read format and the reader.
#pragma once
#include <cstdio>
#include <string>

#include "expr/eval.h"
#include "plot2d/plot.h"

extern udf_entry ydata_func;  // the "thru" function; its code is null without "thru"

// Reads one data-file line whole, without its line end ("\r" before "\n" dropped), polling
// for Ctrl-C and refusing endless lines; false at end of file with nothing read.
bool read_data_line(FILE *fp, std::string &line);

// Reads the data file named at c_token into cp and leaves the cursor after its options.
void get_data(curve_plot *cp);

// A read format after checking: the pieces that sscanf may safely be given.
struct data_format {
    std::string text;  // the format as given (checked)
    int stored = 0;    // conversions that store a value
};
// Checks a user read format; on refusal returns false and sets why.
bool check_data_format(const std::string &fmt, int max_stored, data_format *out, std::string *why);
// Applies a checked format to line, storing up to five values; returns the number stored.
int scan_data_line(const data_format &fmt, const char *line, float values[5]);
