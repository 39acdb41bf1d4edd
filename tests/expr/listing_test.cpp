// Display forms of values and the listings of action tables and functions.
#include <cmath>

#include "expr_fixture.h"

namespace {

std::string shown(const num_value &v) {
    FILE *f = std::tmpfile();
    disp_value(f, &v);
    std::rewind(f);
    char buf[128] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n);
}

TEST(NumToStr, MarksWholeNumbersAsReal) {
    EXPECT_STREQ(num_to_str(1), "1.0");
    EXPECT_STREQ(num_to_str(0.5), "0.5");
    EXPECT_STREQ(num_to_str(1e20), "1e+20");
    EXPECT_STREQ(num_to_str(100000), "100000.0");
    EXPECT_STREQ(num_to_str(1e6), "1e+06");
    EXPECT_STREQ(num_to_str(-2), "-2.0");
    EXPECT_STREQ(num_to_str(3.14159265), "3.14159");
    EXPECT_STREQ(num_to_str(-1.7976931348623157e308), "-1.79769e+308");
    EXPECT_STREQ(num_to_str(INFINITY), "inf.0");
    EXPECT_STREQ(num_to_str(-INFINITY), "-inf.0");
    EXPECT_STREQ(num_to_str(NAN), "nan.0");
}

TEST(NumToStr, FourResultsCanBeUsedTogether) {
    const char *a = num_to_str(1), *b = num_to_str(2), *c = num_to_str(3), *d = num_to_str(4);
    EXPECT_STREQ(a, "1.0");
    EXPECT_STREQ(b, "2.0");
    EXPECT_STREQ(c, "3.0");
    EXPECT_STREQ(d, "4.0");
}

TEST(DispValue, WritesTheLanguageForms) {
    num_value v;
    EXPECT_EQ(shown(*Ginteger(&v, 3)), "3");
    EXPECT_EQ(shown(*Ginteger(&v, -2147483647 - 1)), "-2147483648");
    EXPECT_EQ(shown(*Gcomplex(&v, 3, 0)), "3.0");
    EXPECT_EQ(shown(*Gcomplex(&v, 1, 2)), "{1.0, 2.0}");
    EXPECT_EQ(shown(*Gcomplex(&v, 0, -1.5)), "{0.0, -1.5}");
    EXPECT_EQ(shown(*Gcomplex(&v, -0.0, -0.0)), "-0.0");
    EXPECT_EQ(shown(*Gcomplex(&v, 0, INFINITY)), "{0.0, inf.0}");
    v.kind = 7;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(shown(v), command_abort);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("unknown type in disp_value()"),
              std::string::npos);
}

std::string listing(const std::string &text) {
    clear_dummies();
    scan_text(text);
    ::testing::internal::CaptureStderr();
    show_at();
    return ::testing::internal::GetCapturedStderr();
}

TEST(DispAt, ListsOperandsJumpsAndCallBodies) {
    define_function("sq", {"x"}, "x**2");
    EXPECT_EQ(listing("sq(3)+1"),
              "\n\tpushc 3\n\tcall sq\n\t  pushd1 1 dummy\n\t  pushc 2\n\t  power\n"
              "\tpushc 1\n\tplus\n");
    EXPECT_EQ(listing("1 ? 2.5 : {1,2}"),
              "\n\tpushc 1\n\tjtern +3\n\tpushc 2.5\n\tjump +2\n\tpushc {1.0, 2.0}\n");
    EXPECT_EQ(listing("lx && ly || lz"),
              "\n\tpush lx\n\tjumpz +2\n\tpush ly\n\tbool\n\tjumpnz +2\n\tpush lz\n\tbool\n");
    EXPECT_EQ(listing("nodef(1,2)"),
              "\n\tpushc 1\n\tpushc 2\n\tpushc 2\n\tcalln nodef (undefined)\n");
    EXPECT_EQ(listing("-!~sin(0)"), "\n\tpushc 0\n\tsin\n\tbnot\n\tlnot\n\tuminus\n");
}

TEST(DispAt, ExpandsNestedBodiesThreeLevelsDeep) {
    define_function("loop_f", {"x"}, "loop_f(x)");
    EXPECT_EQ(
        listing("loop_f(1)"),
        "\n\tpushc 1\n\tcall loop_f\n\t  pushd1 1 dummy\n\t  call loop_f\n"
        "\t    pushd1 1 dummy\n\t    call loop_f\n\t      pushd1 1 dummy\n\t      call loop_f\n");
}

TEST(DispAt, ThirdDummyIsPushedByIndex) {
    udf_entry pseudo;
    c_dummy_var[0] = "a";
    c_dummy_var[1] = "b";
    c_dummy_var[2] = "c";
    dummy_func = &pseudo;
    scan_text("a+b+c");
    action_table *t = temp_at();
    clear_dummies();
    ::testing::internal::CaptureStderr();
    disp_at(t, 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "\tpushd1 1 dummy\n\tpushd2 2 dummy\n\tplus\n\tpushc 2\n\tpushd\n\tplus\n");
}

TEST(ShowFunctions, ListsTextOrUndefined) {
    define_function("shown_fn", {"x", "y"}, "x*y");
    scan_text("shown_missing(1)");
    add_udf(0);
    ::testing::internal::CaptureStderr();
    show_functions();
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.rfind("\n\tUser-Defined Functions:\n", 0), 0u);
    EXPECT_NE(out.find("\tshown_fn(x,y) = x*y\n"), std::string::npos);
    EXPECT_NE(out.find("\tshown_missing is undefined\n"), std::string::npos);
}

TEST(ConstExpress, RefusesEmptyAndUndefined) {
    num_value v;
    scan_text("1+2 ;");
    const_express(&v);
    EXPECT_EQ(v.ival, 3);
    EXPECT_EQ(c_token, 3);  // left on the ";"
    for (const char *bad : {"", ";", "1/0"}) {
        scan_text(bad);
        ::testing::internal::CaptureStderr();
        EXPECT_THROW(const_express(&v), command_abort);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(*bad == '1' ? "undefined value" : "constant expression required"),
                  std::string::npos);
    }
}

}  // namespace
