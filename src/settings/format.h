// Checking and applying user printf-style formats (tic label formats, user tic labels).
#pragma once
#include <string>

// What a format asks of its value.
enum format_conversion {
    FORMAT_NONE,      // literal text and "%%" only
    FORMAT_FLOATING,  // one of e E f F g G: given the value
    FORMAT_INTEGER    // one of d i o u x X c: given the value as a checked integer
};

// True when fmt is literal text, "%%" and at most one conversion
// %[flags][width][.precision] of e E f F g G d i o u x X c, width and precision at most 99.
// Otherwise false, with the reason in *why (when why is not null).
bool format_is_safe(const std::string &fmt, std::string *why, format_conversion *kind = nullptr);

// fmt applied to value. A format that is not safe is returned as written, so a tic label that
// is plain text (even one with a stray "%") prints literally. An integer conversion gets the
// value truncated towards zero, clamped to the 32-bit range (NaN gives 0).
std::string safe_format(const std::string &fmt, double value);
