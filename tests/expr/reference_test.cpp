// Every built-in function and the complex operators against 50-digit references computed
// with mpmath by make_reference_values.py (the table is checked in beside it).
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "expr_fixture.h"

namespace {

struct ref_case {
    char cls;
    std::string text;
    double re, im;
};

std::vector<ref_case> load_cases() {
    std::ifstream in(TRELVIX_TEST_SOURCE_DIR "/expr/reference_values.txt");
    std::vector<ref_case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string cls, text, re, im;
        std::getline(fields, cls, '\t');
        std::getline(fields, text, '\t');
        std::getline(fields, re, '\t');
        std::getline(fields, im, '\t');
        ref_case c{cls.empty() ? '?' : cls[0], text, 0, 0};
        if (c.cls != 'u') {
            c.re = std::strtod(re.c_str(), nullptr);
            c.im = std::strtod(im.c_str(), nullptr);
        }
        cases.push_back(c);
    }
    return cases;
}

// The spacing of doubles at v (the smallest subnormal at 0).
double ulp(double v) {
    v = std::fabs(v);
    if (v < DBL_MIN) return std::ldexp(1.0, -1074);
    return std::ldexp(1.0, std::ilogb(v) - 52);
}

// How far got is from want, in the unit that the case's goal is stated in; the goal is 1.
double error_in_goals(const ref_case &c, double got, double want) {
    double err = std::fabs(got - want);
    switch (c.cls) {
    case 'e': return err / (4 * ulp(want));
    case 's': return err / (1e-14 * std::fabs(want) + 4 * ulp(0));
    case 'b': {
        // The argument is what follows the opening parentheses.
        size_t at = c.text.find_first_not_of('(', c.text.find('('));
        double x = std::fabs(std::strtod(c.text.c_str() + at, nullptr));
        if (x < 50) return err / (1e-14 * std::fmax(1.0, std::fabs(want)));
        return err / (1e-10 * std::sqrt(2 / (M_PI * x)));
    }
    }
    return INFINITY;
}

TEST(Reference, EveryBuiltinMeetsItsAccuracyGoal) {
    std::vector<ref_case> cases = load_cases();
    ASSERT_GT(cases.size(), 400u) << "reference_values.txt missing or cut short";
    for (const ref_case &c : cases) {
        SCOPED_TRACE(c.text);
        eval_result r = eval_text(c.text);
        if (c.cls == 'u') {
            EXPECT_TRUE(r.undef) << c.text << " should be undefined, gave " << r.v.re << ","
                                 << r.v.im;
            continue;
        }
        ASSERT_FALSE(r.undef) << c.text << " is undefined";
        double re = real(&r.v), im = imag(&r.v);
        EXPECT_LE(error_in_goals(c, re, c.re), 1.0)
            << c.text << ": real part " << std::hexfloat << re << " want " << c.re
            << std::defaultfloat << " (" << re << " vs " << c.re << ")";
        EXPECT_LE(error_in_goals(c, im, c.im), 1.0)
            << c.text << ": imaginary part " << std::hexfloat << im << " want " << c.im
            << std::defaultfloat << " (" << im << " vs " << c.im << ")";
    }
}

}  // namespace
