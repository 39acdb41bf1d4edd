// Built-in elementary functions against independent references: python's cmath for the
// complex functions (the principal branches of ISO C) and Abramowitz & Stegun table 9.1
// for the Bessel functions.
#include <cmath>

#include "core/settings.h"
#include "expr/standard.h"
#include "expr_fixture.h"

namespace {

struct fn_case {
    const char *text;
    bool is_int;
    // For integer rows re holds the expected integer as a double, and im is not looked at.
    double re, im;
    // Scaled by the size of the expected part, but by no less than 1; 0 demands equality. Integer
    // rows ignore it.
    double tol;
};

// The rows also fix the kind of each result: abs(-3) stays an integer while abs(-1e30) is a
// double. The angle of 0 depends on the kind as well, pi for the integer and 0 for 0.0. abs of the
// lowest int is expected to come back negative, as its positive value does not fit.
const fn_case fn_cases[] = {
    {"real(3)", false, 3, 0, 0},
    {"imag({1,2})", false, 2, 0, 0},
    {"conjg({1,2})", false, 1, -2, 0},
    {"arg(-1)", false, 3.141592653589793, 0, 0},
    {"arg(0)", false, 3.141592653589793, 0, 0},  // the integer 0 has angle pi
    {"arg(0.0)", false, 0, 0, 0},
    {"arg({1,1})", false, 0.7853981633974483, 0, 1e-16},
    {"int(-2.7)", true, -2, 0, 0},
    {"int(2.7)", true, 2, 0, 0},
    {"floor(-2.7)", true, -3, 0, 0},
    {"ceil(-2.7)", true, -2, 0, 0},
    {"floor(7)", true, 7, 0, 0},
    {"sgn(-0.5)", true, -1, 0, 0},
    {"sgn(0)", true, 0, 0, 0},
    {"sgn({2,-5})", true, 1, 0, 0},
    {"abs(-3)", true, 3, 0, 0},
    {"abs(-2147483647-1)", true, -2147483648.0, 0, 0},
    {"abs({3,4})", false, 5, 0, 0},
    {"abs(-1e30)", false, 1e30, 0, 0},
    {"abs({3e30,-4e30})", false, 5e30, 0, 1e-15},
    {"sqrt(-4)", false, 0, 2, 0},
    {"sqrt(4)", false, 2, 0, 0},
    {"sqrt({1,1})", false, 1.09868411346781, 0.45508986056222733, 1e-15},
    {"sqrt({0,-1})", false, 0.7071067811865476, -0.7071067811865476, 1e-15},
    {"sin(0)", false, 0, 0, 0},
    {"sin({1,1})", false, 1.2984575814159773, 0.6349639147847361, 1e-15},
    {"cos({1,1})", false, 0.8337300251311491, -0.9888977057628651, 1e-15},
    {"tan({1,1})", false, 0.2717525853195118, 1.0839233273386946, 1e-15},
    {"tan(1)", false, 1.5574077246549023, 0, 1e-15},
    {"sinh({1,1})", false, 0.6349639147847361, 1.2984575814159773, 1e-15},
    {"cosh({1,1})", false, 0.8337300251311491, 0.9888977057628651, 1e-15},
    {"tanh({1,1})", false, 1.0839233273386946, 0.2717525853195118, 1e-15},
    {"tanh(400)", false, 1, 0, 0},
    {"tanh({30,1})", false, 1, 1.5924545408982664e-26, 1e-40},
    {"tanh({0,1.5707963267948966})", false, 0, 1.633123935319537e16, 1e-15},  // i tan y
    {"exp({1,1})", false, 1.4686939399158851, 2.2873552871788423, 1e-15},
    {"exp(1)", false, 2.718281828459045, 0, 1e-15},
    {"log({1,1})", false, 0.34657359027997264, 0.7853981633974483, 1e-15},
    {"log(-1)", false, 0, 3.141592653589793, 0},
    {"log(1e200)", false, 460.51701859880916, 0, 1e-12},
    {"log10({1,1})", false, 0.15051499783199057, 0.3410940884604603, 1e-15},
    {"log10(100)", false, 2, 0, 0},
    {"log10(1000)", false, 3, 0, 0},
    {"asin(0.5)", false, 0.5235987755982989, 0, 1e-15},
    {"asin({2,1})", false, 1.063440023577752, 1.4693517443681852, 1e-14},
    {"asin({0.5,-1})", false, 0.3494390628572133, -0.9261330313501823, 1e-14},
    {"acos({2,1})", false, 0.5073563032171445, -1.4693517443681852, 1e-14},
    {"acos({0.5,-1})", false, 1.2213572639376833, 0.9261330313501823, 1e-14},
    {"acos(1)", false, 0, 0, 0},
    {"atan(1)", false, 0.7853981633974483, 0, 1e-16},
    {"atan({1,1})", false, 1.0172219678978514, 0.40235947810852507, 1e-15},
    {"atan({-1,2})", false, -1.3389725222944935, 0.40235947810852507, 1e-15},
    {"atan({0.6,0.8})", false, 0.7853981633974483, 0.5493061443340549, 1e-12},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of fn_case.
// Without it a failing row would be shown as raw bytes.
void PrintTo(const fn_case &c, std::ostream *os) { *os << c.text; }

class FunctionCase : public ::testing::TestWithParam<fn_case> {};

TEST_P(FunctionCase, MatchesTheReference) {
    const fn_case &c = GetParam();
    eval_result r = eval_text(c.text);
    // An undefined result ends the case, since its value means nothing.
    ASSERT_FALSE(r.undef);
    if (c.is_int) {
        // The kind tells whether ival or re and im hold the value, so a wrong kind must stop the
        // case before the fields are compared.
        ASSERT_EQ(r.v.kind, NUM_INT);
        EXPECT_EQ(double(r.v.ival), c.re);
    } else {
        ASSERT_EQ(r.v.kind, NUM_CMPLX);
        // For an expected 1.633e16 a tol of 1e-15 allows about 16. For the imaginary part 1.59e-26
        // of tanh({30,1}) the factor is 1, so the row needs a tol of 1e-40 to test it at all.
        EXPECT_NEAR(r.v.re, c.re, c.tol * std::fmax(1.0, std::fabs(c.re)));
        EXPECT_NEAR(r.v.im, c.im, c.tol * std::fmax(1.0, std::fabs(c.im)));
    }
}

// Each row runs as a test of its own, so a fatal check in one does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Table, FunctionCase, ::testing::ValuesIn(fn_cases));

class UndefinedCase : public ::testing::TestWithParam<const char *> {};

TEST_P(UndefinedCase, IsUndefined) { EXPECT_TRUE(eval_text(GetParam()).undef); }

// Real arguments outside [-1, 1] are undefined for asin and acos, also when written as {2,0},
// though asin({2,1}) has a value. atan has its poles at i and -i. int, floor and ceil fail when
// the result does not fit an integer, and exp(1000) and cosh(1000) overflow a double.
INSTANTIATE_TEST_SUITE_P(Table, UndefinedCase,
                         ::testing::Values("asin(2)", "asin({2,0})", "acos(-1.5)", "atan({0,1})",
                                           "atan({0,-1})", "log(0)", "log10(0)", "exp(1000)",
                                           "besy0(0)", "besy1(-1)", "int(3e9)", "floor(-1e10)",
                                           "ceil(1e300)", "cosh(1000)"));

// Calls the C++ functions directly, without the evaluator and its undefined flag.
TEST(Bessel, AgreesWithPublishedTable) {
    // Abramowitz & Stegun table 9.1, ten decimals.
    struct row {
        double x, j0, j1, y0, y1;
    };
    const row rows[] = {
        {1, 0.7651976866, 0.4400505857, 0.0882569642, -0.7812128213},
        {2, 0.2238907791, 0.5767248078, 0.5103756726, -0.1070324315},
        {5, -0.1775967713, -0.3275791376, -0.3085176252, 0.1478631434},
        {8, 0.1716508071, 0.2346363469, 0.2235214894, -0.1580604617},
        {10, -0.2459357645, 0.0434727462, 0.0556711673, 0.2490154242},
        {15, -0.0142244728, 0.2051040386, 0.2054642960, 0.0210736280},
    };
    // Ten decimals, so within their rounding.
    const double tol = 6e-11;
    for (const row &r : rows) {
        SCOPED_TRACE(r.x);
        // Rounding to ten decimals costs up to 5e-11, so tol leaves about 1e-11 for the error of
        // the function itself.
        EXPECT_NEAR(rj0(r.x), r.j0, tol);
        EXPECT_NEAR(rj1(r.x), r.j1, tol);
        EXPECT_NEAR(ry0(r.x), r.y0, tol);
        EXPECT_NEAR(ry1(r.x), r.y1, tol);
        // J0 is even and J1 odd, and the match has to be exact, not within tol. Y0 and Y1 are left
        // out here because besy1 is undefined for a negative argument.
        EXPECT_EQ(rj0(-r.x), rj0(r.x));
        EXPECT_EQ(rj1(-r.x), -rj1(r.x));
    }
    EXPECT_EQ(rj0(0), 1.0);
    EXPECT_EQ(rj1(0), 0.0);
}

// An imaginary part near zero is ignored, whereas a larger one aborts the command with a message
// instead of giving an undefined result.
TEST(Bessel, LanguageFunctionsUseTheRealPart) {
    eval_result r = eval_text("besj0(0)");
    EXPECT_EQ(r.v.re, 1.0);
    EXPECT_EQ(eval_text("besj1(-1)").v.re, -eval_text("besj1(1)").v.re);
    EXPECT_NEAR(eval_text("besy1(2)").v.re, -0.1070324315, 6e-11);
    EXPECT_FALSE(eval_text("besj0({1,1e-9})").undef);  // below the zero threshold
    ::testing::internal::CaptureStderr();
    // EXPECT_THROW catches the abort, so control reaches the call below that ends the capture of
    // stderr.
    EXPECT_THROW(eval_text("besj0({1,1})"), command_abort);
    EXPECT_NE(
        ::testing::internal::GetCapturedStderr().find("can only do bessel functions of reals"),
        std::string::npos);
}

// Uses tan(iy) = i tanh(y) with y = 1.
TEST(Builtins, TanOfAnImaginaryArgumentIsITanh) {
    eval_result r = eval_text("tan({0,1})");
    EXPECT_FALSE(r.undef);
    EXPECT_NEAR(r.v.im, 0.7615941559557649, 1e-15);  // tanh 1
}

// Both arguments are pushed and sin takes the top one, so the result is sin(2) and the 1 is left
// over. The evaluator then warns but still returns the value.
TEST(Builtins, ExtraArgumentStaysOnTheStack) {
    ::testing::internal::CaptureStderr();
    eval_result r = eval_text("sin(1,2)");
    // Ends the capture before the checks, so that later output goes to the real stderr again.
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NEAR(r.v.re, std::sin(2.0), 1e-16);
    // Comparing the whole text, with its leading newline, also shows that nothing else was
    // printed.
    EXPECT_EQ(err, "\nwarning:  internal error--stack not empty!\n");
}

}  // namespace
