// User number formats: what is accepted before use, and what a refused format prints.
#include <gtest/gtest.h>

#include <cmath>

#include "settings/format.h"

// Each row is checked both for acceptance and for the kind handed back through the third argument.
// A format without a conversion passes as FORMAT_NONE, even when it is empty, and "%%" counts as
// literal text, so "%o%%" still holds just one conversion.
TEST(FormatCheck, AcceptsLiteralTextPercentAndOneConversion) {
    struct {
        const char *fmt;
        format_conversion kind;
    } ok[] = {
        {"%g", FORMAT_FLOATING},          {"abc", FORMAT_NONE},
        {"100%%", FORMAT_NONE},           {"", FORMAT_NONE},
        {"%-+ #012.5e", FORMAT_FLOATING}, {"x=%99.99G units", FORMAT_FLOATING},
        {"%F", FORMAT_FLOATING},          {"%.f", FORMAT_FLOATING},
        {"%d", FORMAT_INTEGER},           {"%5i", FORMAT_INTEGER},
        {"%o%%", FORMAT_INTEGER},         {"%#x", FORMAT_INTEGER},
        {"%X", FORMAT_INTEGER},           {"%u", FORMAT_INTEGER},
        {"%c", FORMAT_INTEGER},
    };
    for (const auto &c : ok) {
        std::string why;
        format_conversion kind = FORMAT_NONE;
        EXPECT_TRUE(format_is_safe(c.fmt, &why, &kind)) << c.fmt << ": " << why;
        EXPECT_EQ(kind, c.kind) << c.fmt;
    }
}

// Width and precision end at two digits: "%99.99G" passes in the test above, "%100g" and "%.100g"
// fail here. Length modifiers are refused even before an allowed conversion, as in "%ld".
TEST(FormatCheck, RefusesWhatCouldReadMissingArguments) {
    const char *bad[] = {
        "%s",  "%n",  "%p", "%g %g", "%d%f", "%*d", "%.*f", "%100g", "%.100g",
        "%ld", "%lf", "%",  "abc %", "%5",   "%'d", "%a",   "%hhd",  "%1$d",
    };
    for (const char *fmt : bad) {
        std::string why;
        EXPECT_FALSE(format_is_safe(fmt, &why)) << fmt;
        EXPECT_FALSE(why.empty()) << fmt;
    }
    // The explicit length of 5 keeps what follows the NUL; taken as a plain C string this would be
    // "%g", which is accepted.
    std::string with_nul("%g\0%s", 5);
    EXPECT_FALSE(format_is_safe(with_nul, nullptr));
    EXPECT_FALSE(format_is_safe(std::string("%\0", 2), nullptr));
}

// Integer conversions cut the double towards zero, so -3.9 gives -3. Values outside int are held
// at its nearest limit and NaN becomes 0, since converting them directly is undefined in C++.
TEST(FormatApply, ValuesFollowTheConversion) {
    struct {
        const char *fmt;
        double value;
        const char *want;
    } cases[] = {
        {"%g", 0.5, "0.5"},
        {"%.2f", 3.14159, "3.14"},
        {"%5.1e", 12345, "1.2e+04"},
        {"%d", 3.9, "3"},
        {"%d", -3.9, "-3"},
        {"%x", 255, "ff"},
        {"%c", 65, "A"},
        {"%d", 1e20, "2147483647"},
        {"%d", -1e20, "-2147483648"},
        {"%d", NAN, "0"},
        {"%3d%%", 7, "  7%"},
        {"100%%", 1, "100%"},
        {"abc", 1, "abc"},
        {"%s", 1, "%s"},  // not a safe format: printed as written
        {"50%", 1, "50%"},
        {"%n", 1, "%n"},
    };
    for (const auto &c : cases) EXPECT_EQ(safe_format(c.fmt, c.value), c.want) << c.fmt;
}

TEST(FormatApply, LongResultsAreNotCut) {
    // 1e300 in %f has 301 integer digits and 99 decimals.
    std::string s = safe_format("%99.99f", 1e300);
    EXPECT_EQ(s.size(), 301u + 1 + 99);
    EXPECT_EQ(s.substr(0, 2), "10");
}
