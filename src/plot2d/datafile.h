// Text data files of 2D plots: item options, the checked read format and the reader.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "expr/eval.h"
#include "plot2d/plot.h"

extern udf_entry ydata_func;  // the "thru" function; its code is null without "thru"

// The lines of a text data file, read in blocks and handed out in place: a line comes without
// its line end ("\r" before "\n" dropped) and is followed by a NUL in the buffer, so strtod
// may run off its end safely. Ctrl-C is polled at every block; a line longer than 16 MiB (an
// endless device such as /dev/zero) is refused.
class line_reader {
public:
    line_reader() = default;
    explicit line_reader(FILE *fp) : fp_(fp) {}
    // Starts over on another file (or none); what was buffered is dropped.
    void reset(FILE *fp);
    // The next line; false at end of file with nothing read. The view is valid (and writable)
    // until the next call.
    bool next(std::string_view &line);

private:
    FILE *fp_ = nullptr;
    std::vector<char> buf_;
    size_t pos_ = 0, end_ = 0;
    bool eof_ = false;
    bool refill();
};

// White space as isspace sees it in the C locale, without the call.
inline bool is_blank(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= 4; }

// The number at p read exactly as strtod(p, stop) reads it (no leading white space skipped):
// std::from_chars where it gives the same value, strtod for everything else (a leading "+",
// hexadecimal, infinities and NaNs, out-of-range values, texts that strtod reads further).
// limit is where p's field ends; *limit must be readable and end the number (a blank or NUL).
inline double scan_number(const char *p, const char *limit, const char **stop) {
    double v;
    auto r = std::from_chars(p, limit, v);
    if (r.ec == std::errc() && std::isfinite(v) && (r.ptr == limit || is_blank(*r.ptr))) {
        *stop = r.ptr;
        return v;
    }
    char *end = nullptr;
    v = std::strtod(p, &end);
    *stop = end;
    return v;
}

// Fields of a data line are separated by white space or by a comma (CSV files).
inline bool is_field_end(char c) { return is_blank(c) || c == ','; }

// The number of the field at p (white space or a comma ends a field; line_end is the NUL
// after the line), read as strtod reads the field alone; *field_end is set to the field's
// end. Fields are numbers almost always, so the number is read first and the field's end
// found from it.
inline double scan_field(const char *p, const char *line_end, const char **field_end) {
    double v;
    auto r = std::from_chars(p, line_end, v);
    if (r.ec == std::errc() && std::isfinite(v) && (r.ptr == line_end || is_field_end(*r.ptr))) {
        *field_end = r.ptr;
        return v;
    }
    const char *e = p;
    while (e < line_end && !is_field_end(*e)) e++;
    *field_end = e;
    return std::strtod(p, nullptr);
}

// A field that stands for a missing value: empty, "?", "-", or NaN or infinity as C writes
// them ("nan", "NaN", "inf", "-inf", "Infinity", any case, optionally signed). The point of
// its line is undefined rather than read from the other fields.
bool is_missing_field(std::string_view field);

// The fields of one data line: white space separates fields, and so does one comma, with any
// white space around it; between two commas, or after a comma at the end, a field is empty.
class field_walker {
public:
    field_walker(const char *begin, const char *end) : p_(begin), end_(end) {}
    // Steps to the next field and sets *start to it; false at the end of the line. An empty
    // field starts at its comma or at the line's end.
    bool next(const char **start) {
        while (p_ < end_ && is_blank(*p_)) p_++;
        if (p_ >= end_ && !after_comma_) return false;
        *start = p_;
        return true;
    }
    // Where the field at start ends.
    const char *field_end(const char *start) const {
        while (start < end_ && !is_field_end(*start)) start++;
        return start;
    }
    // Goes on after a field that ends at stop.
    void finish(const char *stop) {
        p_ = stop;
        while (p_ < end_ && is_blank(*p_)) p_++;
        after_comma_ = p_ < end_ && *p_ == ',';
        if (after_comma_) p_++;
    }

private:
    const char *p_, *end_;
    bool after_comma_ = false;
};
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
