// The printf-free number writers must give printf's bytes exactly: every picture and table
// is compared byte for byte.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "term/numtext.h"

namespace {

// The reference text has six significant digits at most. Even "-1.79769e+308" takes only 13
// characters, so the buffer has ample room.
std::string printed_g(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The string is built from the buffer up to the pointer that put_g returns, so the length comes
// from that pointer and no terminator is needed.
std::string written_g(double v) {
    char buf[64];
    return std::string(buf, put_g(buf, v));
}

TEST(NumText, GeneralFormatMatchesPrintf) {
    // Where %g switches between %f and %e, rounds up into a new power of ten, and the values
    // with no digits to show.
    const double cases[] = {0.0,
                            -0.0,
                            1,
                            -1,
                            0.5,
                            1e-4,
                            9.99999e-5,
                            0.0001,
                            0.00009999995,
                            0.000099999949,
                            999999,
                            999999.5,
                            999999.4999,
                            1e6,
                            123456,
                            1234567,
                            9.9999949999e5,
                            9.999995e5,
                            1e15,
                            1e-300,
                            DBL_MIN,
                            DBL_TRUE_MIN,
                            DBL_MAX,
                            -DBL_MAX,
                            FLT_MAX,
                            FLT_MIN,
                            0.1f,
                            1.0 / 3,
                            2.5,
                            0.125,
                            100000,
                            1e5 + 0.5,
                            HUGE_VAL,
                            -HUGE_VAL,
                            std::nan(""),
                            -std::nan("")};
    for (double v : cases) EXPECT_EQ(written_g(v), printed_g(v)) << v;

    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int n = 0; n < 300000; n++) {
        // Random bits taken as a double spread over the whole exponent range, including subnormal
        // numbers and NaNs, which random decimal values would hardly reach.
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // A mismatch ends the test here, since going on could print hundreds of thousands of
        // messages. The bits are shown because the rounded decimal value would not identify the
        // double.
        ASSERT_EQ(written_g(d), printed_g(d)) << bits;
        // Single-precision values (what the point records hold) of every magnitude, and
        // values near the rounding edges of six digits.
        float f = static_cast<float>(std::ldexp(static_cast<double>(rng() % 1000000) / 1e6,
                                                static_cast<int>(rng() % 300) - 150));
        ASSERT_EQ(written_g(f), printed_g(f)) << f;
        // For a six-digit number such as 123456.5 the added half lies midway between two results
        // of %g. The factor moves such values through the powers from -25 to 14, and so through
        // both notations.
        double edge = (static_cast<double>(rng() % 10000000) + 0.5) *
                      std::pow(10.0, static_cast<int>(rng() % 40) - 25);
        ASSERT_EQ(written_g(edge), printed_g(edge)) << edge;
    }
}

TEST(NumText, FixedFormatMatchesPrintf) {
    std::mt19937_64 rng(11);
    auto check = [](double v, int prec) {
        char want[512], got[512];
        std::snprintf(want, sizeof want, "%.*f", prec, v);
        // The writer returns the end of its text, and the terminator is set here because the
        // comparison reads C strings.
        char *e = put_fixed(got, v, prec);
        *e = '\0';
        EXPECT_STREQ(got, want) << prec;
        // And left-justified in a field, as the DXF writer uses it.
        std::snprintf(want, sizeof want, "%-9.*f|", prec, v);
        // The bar marks where the field ends, so missing or surplus blanks show: -1.5 with one
        // decimal is followed by five blanks. A longer text such as 123456.789 must run past the
        // nine columns uncut.
        out_line line;
        line.fixed_left(v, prec, 9).ch('|');
        std::FILE *f = std::tmpfile();
        line.write(f);
        std::rewind(f);
        size_t n = std::fread(got, 1, sizeof got - 1, f);
        got[n] = '\0';
        std::fclose(f);
        EXPECT_STREQ(got, want);
    };
    // Ties of the decimal text are no ties in binary: both round the exact value.
    const double cases[] = {0.0,
                            -0.0,
                            0.125,
                            0.375,
                            2.675,
                            1.005,
                            -1.5,
                            0.05,
                            1e-7,
                            123456.789,
                            4294967295 / 10.0,
                            1e22,
                            HUGE_VAL,
                            -HUGE_VAL,
                            std::nan("")};
    // 0.125 is exact in binary, so two decimals are a true tie. 2.675 is stored slightly below its
    // decimal value and gives 2.67, which a writer that first scales and then rounds could miss.
    for (double v : cases)
        for (int prec : {0, 1, 2, 3, 6}) check(v, prec);
    for (int n = 0; n < 20000; n++) {
        // Dividing an integer of up to eight digits by a power of ten gives short decimals like
        // 12345.678, which often end in a 5 just behind the last digit written.
        double v = static_cast<double>(rng() % 100000000) / std::pow(10.0, rng() % 9);
        if (rng() & 1) v = -v;
        check(v, static_cast<int>(rng() % 7));
    }
}

TEST(NumText, IntegersMatchPrintf) {
    // INT_MIN and LLONG_MIN have no positive counterpart in their own types, so a writer that
    // simply negates its argument would overflow on them.
    const long long cases[] = {0, 1, -1, 9, 10, -10, 99999, INT_MAX, INT_MIN, LLONG_MAX, LLONG_MIN};
    for (long long v : cases) {
        char buf[32], want[32];
        std::snprintf(want, sizeof want, "%lld", v);
        EXPECT_EQ(std::string(buf, put_int(buf, v)), want);
    }
    char buf[32];
    // An unsigned argument has to keep its full value; passed through a 32-bit signed type it
    // would come out as -1.
    EXPECT_EQ(std::string(buf, put_int(buf, UINT_MAX)), "4294967295");
}

}  // namespace
