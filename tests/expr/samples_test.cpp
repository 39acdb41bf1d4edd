// Runs of samples must give, sample for sample, what single evaluations give: the value, its
// kind and the undefined flag, also where the library faults in a few samples of the run, and
// rand() must advance exactly as often.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

std::unique_ptr<action_table> compile_xy(udf_entry *fn, const std::string &text) {
    clear_dummies();
    c_dummy_var[0] = "x";
    c_dummy_var[1] = "y";
    dummy_func = fn;
    scan_text(text);
    std::unique_ptr<action_table> t = perm_at();
    clear_dummies();
    return t;
}

bool same(const num_value &a, const num_value &b) {
    return a.kind == b.kind && a.ival == b.ival && std::memcmp(&a.re, &b.re, sizeof a.re) == 0 &&
           std::memcmp(&a.im, &b.im, sizeof a.im) == 0;
}

TEST(Samples, RunsMatchSingleEvaluations) {
    define_function("g", {"a", "b"}, "a/b + b**a");
    define_function("h", {"a"}, "-a*a/(a-1)");
    define_function("k", {"a", "b", "c"}, "h(a)*b - c + g(c, a)");
    const char *exprs[] = {
        "x*x+2*x+1",                      // clean
        "log(x)",                         // EDOM / divide by zero in some samples only
        "exp(x*100)",                     // overflow in the last samples
        "1/(exp(x)*1e306)",               // an overflow that only the status flags show: 1/inf = 0
        "1/x",                            // the operator's own undefined result at x = 0
        "g(x, y)",                        // a user function
        "int(x)/(int(x)-1)",              // integer division by zero where int(x) = 1: no flag
        "sqrt(x)*y-x/3",                  // complex results
        "sqrt(x)*sqrt(y-x)/sqrt(y)",      // products and quotients of complex values
        "x > 3 ? 1e38*x*x : x",           // the result limit
        "h(x) + k(y, x, 2)",              // calls, nested, with the third parameter
        "int(x)*3 - int(x)/2 + -int(y)",  // integer values per sample
        "(x > 1) + x**2 - abs(x)*y",      // operators done through their handlers
        "1e38*x*x*x",                     // beyond the result limit in some samples
        "sin(x)*exp(-x/10)",              // sin and exp of real samples
        "cos(int(x)) + exp(int(y))",      // of integer samples
        "sin(sqrt(x)) + cos(2) - exp(-0.0*x)",  // of complex and uniform ones, and of -0
    };
    udf_entry fn;
    std::vector<double> xs, ys;
    for (int i = 0; i < 300; i++) {
        xs.push_back(-5.0 + i * (12.0 / 299));
        ys.push_back(i % 7 - 3);
    }
    xs[150] = 0;
    for (const char *text : exprs) {
        auto t = compile_xy(&fn, text);
        const int n = static_cast<int>(xs.size());
        std::vector<num_value> got(static_cast<size_t>(n));
        std::unique_ptr<bool[]> undef(new bool[static_cast<size_t>(n)]);
        evaluate_samples(t.get(), &fn, xs.data(), ys.data(), n, got.data(), undef.get());
        int undefined_count = 0;
        for (int i = 0; i < n; i++) {
            Gcomplex(&fn.params[0], xs[static_cast<size_t>(i)], 0.0);
            Gcomplex(&fn.params[1], ys[static_cast<size_t>(i)], 0.0);
            num_value want;
            evaluate_at(t.get(), &want);
            EXPECT_EQ(undef[static_cast<size_t>(i)], undefined) << text << " at " << i;
            if (!undefined) { EXPECT_TRUE(same(got[static_cast<size_t>(i)], want)) << text << i; }
            undefined_count += undefined;
        }
        // The faulting cases are undefined in some samples only: the run is redone.
        const bool clean = std::strcmp(text, exprs[0]) == 0 || std::strcmp(text, "g(x, y)") == 0 ||
                           std::strcmp(text, "sqrt(x)*y-x/3") == 0 ||
                           std::strstr(text, "sqrt(y-x)") || std::strstr(text, "int(x)*3") ||
                           std::strstr(text, "abs(x)") || std::strstr(text, "sin(") ||
                           std::strstr(text, "cos(");
        if (!clean) { EXPECT_TRUE(undefined_count > 0 && undefined_count < n) << text; }
    }
}

TEST(Samples, RandAdvancesOncePerSample) {
    udf_entry fn;
    auto t = compile_xy(&fn, "rand(0) + x/(x-2)");  // some samples undefined: x = 2
    const double xs[] = {0, 1, 2, 3, 4, 5};
    eval_text("rand(-1)");
    num_value got[6];
    bool undef[6];
    evaluate_samples(t.get(), &fn, xs, nullptr, 6, got, undef);
    eval_text("rand(-1)");
    for (int i = 0; i < 6; i++) {
        Gcomplex(&fn.params[0], xs[i], 0.0);
        num_value want;
        evaluate_at(t.get(), &want);
        EXPECT_EQ(undef[i], undefined) << i;
        if (!undefined) { EXPECT_TRUE(same(got[i], want)) << i; }
    }
}

}  // namespace
