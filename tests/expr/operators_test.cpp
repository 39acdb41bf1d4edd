// The operators of the stack machine: integer and complex rules, wrap-around, undefined
// results, comparisons, short cuts, the conditional and the precedence of the grammar.
#include <cmath>
#include <cstdint>

#include "expr_fixture.h"

namespace {

enum expect_kind { INT, CMPLX, UNDEF };

struct op_case {
    const char *text;
    expect_kind kind;
    int32_t ival;
    double re, im;
};

const op_case op_cases[] = {
    // integer division truncates toward zero, remainder has the dividend's sign
    {"7/2", INT, 3, 0, 0},
    {"-7/2", INT, -3, 0, 0},
    {"7%-2", INT, 1, 0, 0},
    {"-7%2", INT, -1, 0, 0},
    {"7.0/2", CMPLX, 0, 3.5, 0},
    {"{4,2}/2", CMPLX, 0, 2, 1},
    {"{1,2}/{3,4}", CMPLX, 0, 0.44, 0.08},
    {"1.0/1e200", CMPLX, 0, 1e-200, 0},
    // faults that only make the result undefined
    {"1/0", UNDEF, 0, 0, 0},
    {"5%0", UNDEF, 0, 0, 0},
    {"1.0/0", UNDEF, 0, 0, 0},
    {"{1,1}/{0,0}", UNDEF, 0, 0, 0},
    {"(-2147483647-1)/-1", UNDEF, 0, 0, 0},
    {"(-2147483647-1)%-1", UNDEF, 0, 0, 0},
    // wrap-around modulo 2^32
    {"2147483647+1", INT, INT32_MIN, 0, 0},
    {"-2147483647-2", INT, INT32_MAX, 0, 0},
    {"-(-2147483647-1)", INT, INT32_MIN, 0, 0},
    {"65536*65536", INT, 0, 0, 0},
    {"65537*65537", INT, 131073, 0, 0},
    {"~0", INT, -1, 0, 0},
    // power
    {"2**10", INT, 1024, 0, 0},
    {"2**31", INT, INT32_MIN, 0, 0},
    {"2**32", INT, 0, 0, 0},
    {"3**40", INT, 689956897, 0, 0},  // 3^40 mod 2^32
    {"(-1)**2147483647", INT, -1, 0, 0},
    {"0**0", INT, 1, 0, 0},
    {"2**-2", CMPLX, 0, 0.25, 0},
    {"(-2)**-3", CMPLX, 0, -0.125, 0},
    {"3**-21", CMPLX, 0, 1.0 / 10460353203.0, 0},  // 3^21 does not fit in 32 bits
    {"0**-1", UNDEF, 0, 0, 0},
    {"2**0.5", CMPLX, 0, 1.4142135623730951, 0},
    {"{0,1}**2", CMPLX, 0, -1, 0},  // exact, not through the polar form
    {"{-2,0}**3", CMPLX, 0, -8, 0},
    {"{2,0}**-1", CMPLX, 0, 0.5, 0},
    {"{0,0}**-1", UNDEF, 0, 0, 0},
    {"(-8)**(1.0/3)", CMPLX, 0, 1.0, 1.7320508075688772},
    {"2**{0,1}", CMPLX, 0, 0.7692389013639721, 0.6389612763136348},
    {"0**0.5", CMPLX, 0, 0, 0},  // 0 to a positive power
    {"0.0**0.0", CMPLX, 0, 1, 0},
    {"0**-0.5", UNDEF, 0, 0, 0},
    {"10.0**400", UNDEF, 0, 0, 0},
    // precedence and associativity
    {"2**3**2", INT, 512, 0, 0},
    {"-2**2", INT, -4, 0, 0},
    {"2**-1", CMPLX, 0, 0.5, 0},
    {"1+2*3", INT, 7, 0, 0},
    {"10-4-3", INT, 3, 0, 0},
    {"2*3%4", INT, 2, 0, 0},
    {"1|2^3&1", INT, 3, 0, 0},
    {"1==1&0", INT, 0, 0, 0},
    {"1+2==3", INT, 1, 0, 0},
    {"1<2<3", INT, 1, 0, 0},
    {"3>2>1", INT, 0, 0, 0},
    {"--3", INT, 3, 0, 0},
    {"!!3", INT, 1, 0, 0},
    {"-{1,2}", CMPLX, 0, -1, -2},
    // factorial
    {"5!", CMPLX, 0, 120, 0},
    {"0!", CMPLX, 0, 1, 0},
    {"(-3)!", CMPLX, 0, 1, 0},
    {"-3!", CMPLX, 0, -6, 0},
    {"2**3!", CMPLX, 0, 64, 0},
    {"171!", UNDEF, 0, 0, 0},
    {"2147483647!", UNDEF, 0, 0, 0},
    // mixed and complex arithmetic
    {"1+0.5", CMPLX, 0, 1.5, 0},
    {"{1,2}+1", CMPLX, 0, 2, 2},
    {"{1,2}-{3,5}", CMPLX, 0, -2, -3},
    {"{1,2}*{3,4}", CMPLX, 0, -5, 10},
    {"1e39", UNDEF, 0, 0, 0},  // beyond the plottable range
    {"-1e39", UNDEF, 0, 0, 0},
    {"1e38", CMPLX, 0, 1e38, 0},
    // comparisons
    {"1==1.0", INT, 1, 0, 0},
    {"1=={1,1}", INT, 0, 0, 0},
    {"1!={1,1}", INT, 1, 0, 0},
    {"{1,5}>{0,9}", INT, 1, 0, 0},
    {"{1,5}<{1,9}", INT, 0, 0, 0},
    {"2.5>=2", INT, 1, 0, 0},
    {"-1<=-1", INT, 1, 0, 0},
    {"3!=3", INT, 0, 0, 0},
    // logical operators and their short cuts
    {"3&&4", INT, 1, 0, 0},
    {"0||7", INT, 1, 0, 0},
    {"0||0", INT, 0, 0, 0},
    {"0&&1.5", INT, 0, 0, 0},  // right operand never evaluated
    {"1||1.5", INT, 1, 0, 0},
    {"!0", INT, 1, 0, 0},
    {"5|2", INT, 7, 0, 0},
    {"6^3", INT, 5, 0, 0},
    {"6&3", INT, 2, 0, 0},
    // the conditional
    {"1?2:3", INT, 2, 0, 0},
    {"0?2:0?4:5", INT, 5, 0, 0},
    {"0||1?10:20", INT, 10, 0, 0},
    {"1?0?7:8:9", INT, 8, 0, 0},
    {"0?1/0:4", INT, 4, 0, 0},  // the branch not taken cannot make the result undefined
};

void PrintTo(const op_case &c, std::ostream *os) { *os << c.text; }

class OperatorCase : public ::testing::TestWithParam<op_case> {};

TEST_P(OperatorCase, GivesItsValue) {
    const op_case &c = GetParam();
    eval_result r = eval_text(c.text);
    if (c.kind == UNDEF) {
        EXPECT_TRUE(r.undef);
        return;
    }
    ASSERT_FALSE(r.undef);
    if (c.kind == INT) {
        ASSERT_EQ(r.v.kind, NUM_INT);
        EXPECT_EQ(r.v.ival, c.ival);
    } else {
        ASSERT_EQ(r.v.kind, NUM_CMPLX);
        EXPECT_NEAR(r.v.re, c.re, 1e-15 * std::fmax(1.0, std::fabs(c.re)));
        EXPECT_NEAR(r.v.im, c.im, 1e-15 * std::fmax(1.0, std::fabs(c.im)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OperatorCase, ::testing::ValuesIn(op_cases));

struct error_case {
    const char *text;
    const char *message;
};

const error_case error_cases[] = {
    {"1.0||0", "non-integer passed to boolean operator"},
    {"1&&{1,0}", "non-integer passed to boolean operator"},
    {"1.5&1", "non-integer passed to boolean operator"},
    {"!1.0", "non-integer passed to boolean operator"},
    {"~1.5", "non-integer passed to boolean operator"},
    {"{1,0}?1:2", "non-integer passed to boolean operator"},
    {"5.0%2", "can only mod ints"},
    {"2.5!", "factorial (!) argument must be an integer"},
    {"3!!", "factorial (!) argument must be an integer"},
    {"(1+2", "')' expected"},
    {"sin(1", "')' expected"},
    {"1?2", "expecting ':'"},
    {"1+", "invalid expression "},
    {"f_never_defined()", "invalid expression "},
    {"'text'", "invalid expression "},
    {"never_assigned_variable", "undefined variable: never_assigned_variable"},
    {"never_defined_function(1)", "undefined function: never_defined_function"},
    {"never_defined_function(1,2)", "undefined function: never_defined_function"},
};

void PrintTo(const error_case &c, std::ostream *os) { *os << c.text; }

class ErrorCase : public ::testing::TestWithParam<error_case> {};

TEST_P(ErrorCase, ReportsItsMessage) {
    const error_case &c = GetParam();
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(eval_text(c.text), command_abort);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(c.message) + "\n"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorCase, ::testing::ValuesIn(error_cases));

TEST(ActionTable, OverflowsAfter150Entries) {
    std::string e = "1";
    for (int i = 0; i < 74; i++) e += "+1";  // 149 entries
    EXPECT_EQ(eval_text(e).v.ival, 75);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(eval_text(e + "+1"), command_abort);  // 151
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("action table overflow"),
              std::string::npos);
}

TEST(Stack, UnderflowAndOverflowAreReported) {
    scan_text("1");
    action_table *t = temp_at();
    t->count = 0;
    add_action(OP_PLUS);
    num_value v;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(evaluate_at(t, &v), command_abort);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("stack underflow"), std::string::npos);

    define_function("sum_down", {"x"}, "x<=0 ? 0 : x + sum_down(x-1)");
    EXPECT_EQ(eval_text("sum_down(10)").v.ival, 55);
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(eval_text("sum_down(200)"), command_abort);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("stack overflow"), std::string::npos);
}

TEST(Calls, RecursionWithoutEndStopsWithItsMessage) {
    define_function("forever", {"x"}, "forever(x)");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(eval_text("forever(1)"), command_abort);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("recursion depth exceeded"),
              std::string::npos);
    // The depth count is unwound: a deep but finite recursion still works afterwards.
    define_function("count_down", {"x"}, "x<=0 ? 0 : count_down(x-1)");
    EXPECT_EQ(eval_text("count_down(999)").v.ival, 0);
}

TEST(Calls, ParametersAreSavedAndMissingOnesReadZero) {
    define_function("add2", {"x", "y"}, "x+y");
    EXPECT_EQ(eval_text("add2(1)").v.ival, 1);
    EXPECT_EQ(eval_text("add2(1,2,3,4)").v.ival, 3);
    define_function("three", {"a", "b", "c"}, "a*100+b*10+c");
    EXPECT_EQ(eval_text("three(1,2,3)").v.ival, 123);
    // each level of a recursion sees its own arguments
    define_function("fact", {"n"}, "n<=1 ? 1 : n*fact(n-1)");
    EXPECT_EQ(eval_text("fact(10)").v.ival, 3628800);
    define_function("nest", {"a", "b"}, "a + (b > 0 ? nest(b, 0) * 10 : 0)");
    EXPECT_EQ(eval_text("nest(3,4)").v.ival, 43);
    udf_entry *f = first_udf;
    while (f && f->name != "three") f = f->next;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->params[0].ival, 0);
    EXPECT_EQ(f->params[2].ival, 0);
}

TEST(Calls, ParametersAreRestoredWhenAnErrorUnwinds) {
    define_function("fails_in_body", {"x"}, "x + 1.5 % 2");
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(eval_text("fails_in_body(7)"), command_abort);
    ::testing::internal::GetCapturedStderr();
    udf_entry *f = first_udf;
    while (f && f->name != "fails_in_body") f = f->next;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->params[0].kind, NUM_INT);
    EXPECT_EQ(f->params[0].ival, 0);
}

TEST(Names, ArePlainAndStoredWhole) {
    std::string long_name(80, 'v');
    num_value v;
    set_variable(long_name, *Ginteger(&v, 5));
    EXPECT_EQ(eval_text(long_name + "*2").v.ival, 10);
    set_variable("sin", *Ginteger(&v, 2));
    EXPECT_EQ(eval_text("sin").v.ival, 2);
    EXPECT_EQ(eval_text("sin(0)").v.kind, NUM_CMPLX);
    EXPECT_NEAR(eval_text("pi").v.re, 3.141592653589793, 0);
}

TEST(Dummies, ReadTheParametersOfTheDummyFunction) {
    udf_entry pseudo;
    c_dummy_var[0] = "u";
    c_dummy_var[1] = "v";
    c_dummy_var[2] = "w";
    dummy_func = &pseudo;
    scan_text("u*100+v*10+w");
    std::unique_ptr<action_table> t = perm_at();
    clear_dummies();
    Ginteger(&pseudo.params[0], 1);
    Ginteger(&pseudo.params[1], 2);
    Ginteger(&pseudo.params[2], 3);
    num_value r;
    evaluate_at(t.get(), &r);
    EXPECT_FALSE(undefined);
    EXPECT_EQ(r.ival, 123);
    Gcomplex(&pseudo.params[0], 0.5, 0);
    evaluate_at(t.get(), &r);
    EXPECT_DOUBLE_EQ(r.re, 73.0);
}

TEST(Evaluation, UndefinedFlagIsClearedByTheNextEvaluation) {
    EXPECT_TRUE(eval_text("1/0").undef);
    EXPECT_FALSE(eval_text("1").undef);
    EXPECT_TRUE(eval_text("log(0)").undef);
    EXPECT_FALSE(eval_text("exp(-1000)").undef);  // underflow to 0 is a usable value
    EXPECT_TRUE(eval_text("exp(1000)").undef);
}

TEST(CheckedInt, AcceptsExactlyTheRepresentableTruncations) {
    int32_t i = 7;
    EXPECT_TRUE(checked_int(2147483647.9, &i));
    EXPECT_EQ(i, INT32_MAX);
    EXPECT_TRUE(checked_int(-2147483648.9, &i));
    EXPECT_EQ(i, INT32_MIN);
    EXPECT_TRUE(checked_int(-2.7, &i));
    EXPECT_EQ(i, -2);
    EXPECT_FALSE(checked_int(2147483648.0, &i));
    EXPECT_FALSE(checked_int(-2147483649.0, &i));
    EXPECT_FALSE(checked_int(NAN, &i));
    EXPECT_FALSE(checked_int(INFINITY, &i));
}

}  // namespace
