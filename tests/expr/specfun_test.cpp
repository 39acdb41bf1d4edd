// Special functions against independent references. Unless noted, reference values were
// computed with python3's math module (math.gamma, math.lgamma, math.erf, math.erfc), with
// exact sums for integer parameters (Poisson sums for P(a, x), binomial sums with Fractions
// for I_x(a, b)), or by bisection on math.erf/math.erfc for the inverses; several also match
// Abramowitz & Stegun tables 6.1, 7.1 and 26.2.
#include <gtest/gtest.h>

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>

#include "expr/specfun.h"

using namespace specfun;

namespace {

struct ref1 {
    double x;
    double want;
};

// Relative comparison; near 0 the tolerance becomes absolute.
void expect_close(double got, double want, double rel, const char *what, double x) {
    double tol = rel * std::fmax(std::fabs(want), 1.0e-300);
    EXPECT_NEAR(got, want, tol) << what << "(" << x << ")";
}

}  // namespace

TEST(LogGamma, MatchesReferenceValues) {
    const ref1 cases[] = {
        {1.0, 0.0},
        {2.0, 0.0},
        {0.5, 0.5723649429247004},  // ln sqrt(pi)
        {1.5, -0.12078223763524543},
        {5.0, 3.178053830347945},  // ln 24
        {10.1, 13.027526738633238},
        {100.0, 359.1342053695754},
        {0.001, 6.907178885383854},
        {-0.5, 1.265512123484645},
        {-2.5, -0.05624371649767457},
        {-3.5, -1.3090066849930417},
    };
    for (const auto &c : cases) {
        bool u = true;
        double got = lgamma_value(c.x, u);
        EXPECT_FALSE(u) << c.x;
        EXPECT_NEAR(got, c.want, 1e-13) << "lgamma(" << c.x << ")";
    }
    EXPECT_NEAR(lngamma(1), 0.0, 1e-14);
}

TEST(Gamma, ValuesAndSigns) {
    const ref1 cases[] = {
        {5.0, 24.0},
        {0.5, 1.7724538509055159},  // sqrt(pi)
        {1.5, 0.886226925452758},
        {1.0 / 3.0, 2.678938534707748},
        {10.1, 454760.7514415857},
        {34.0, 8.683317618811887e+36},      // 33!
        {5.9e-39, 1.6949152542372882e+38},  // ln gamma = 88.03, still inside the value limit
        {-0.5, -3.544907701811032},         // -2 sqrt(pi): the reflection gives the sign
        {-1.5, 2.3632718012073544},
        {-2.5, -0.9453087204829417},
    };
    for (const auto &c : cases) {
        bool u = true;
        double got = gamma_value(c.x, u);
        EXPECT_FALSE(u) << c.x;
        expect_close(got, c.want, 1e-13, "gamma", c.x);
    }
    lngamma(-0.5);
    EXPECT_EQ(specfun::signgam, -1);
    lngamma(-1.5);
    EXPECT_EQ(specfun::signgam, 1);
}

TEST(Gamma, PolesAndOverflowAreUndefined) {
    // 35: ln gamma = 88.58 > 88. -1e20 and -2^60 are integers: the argument of the sine must
    // be reduced exactly or those poles are missed.
    const double xs[] = {
        0.0,      -0.0,      -1.0, -3.0, -100.0, 35.0, 200.0, -1e20, -1152921504606846976.0,
        INFINITY, -INFINITY, NAN};
    for (double x : xs) {
        bool u = false;
        gamma_value(x, u);
        EXPECT_TRUE(u) << "gamma(" << x << ")";
    }
    const double poles[] = {0.0, -1.0, -7.0, -1e20, INFINITY, NAN};
    for (double x : poles) {
        bool u = false;
        lgamma_value(x, u);
        EXPECT_TRUE(u) << "lgamma(" << x << ")";
    }
}

TEST(IncompleteGamma, SeriesAndContinuedFraction) {
    struct ref2 {
        double a, x, want;
    };
    // x < a + 1 takes the series, the others the continued fraction of the complement.
    const ref2 cases[] = {
        {1, 1, 0.6321205588285577},  // 1 - 1/e
        {3, 2, 0.3233235838169364},   {10, 3, 0.0011024881301154797},
        {5, 10, 0.9707473119230389},  {0.5, 4, 0.9953222650189527},  // erf(2)
        {30, 39, 0.9408827202764667},  // x > 38 with a large a is not 1
        {40, 45, 0.7916181799674082}, {2, 1e6, 1.0},
    };
    for (const auto &c : cases) {
        bool u = true;
        double got = igamma_value(c.a, c.x, u);
        EXPECT_FALSE(u) << c.a << "," << c.x;
        EXPECT_NEAR(got, c.want, 1e-14 * c.want) << "igamma(" << c.a << "," << c.x << ")";
    }
    EXPECT_EQ(igamma(2, 0), 0.0);
}

TEST(IncompleteGamma, FailuresAreUndefined) {
    struct args {
        double a, x;
    };
    // Bad parameters; P(200, 1) ~ 1e-375 underflows; NaN never converges.
    const args cases[] = {{0, 1}, {-1, 1}, {1, -0.5}, {200, 1}, {NAN, 1}, {1, NAN}};
    for (const auto &c : cases) {
        bool u = false;
        igamma_value(c.a, c.x, u);
        EXPECT_TRUE(u) << "igamma(" << c.a << "," << c.x << ")";
        EXPECT_EQ(igamma(c.a, c.x), -1);
    }
}

TEST(IncompleteBeta, MatchesExactSums) {
    struct ref3 {
        double a, b, x, want;
    };
    const ref3 cases[] = {
        {1, 1, 0.3, 0.3},
        {2, 3, 1, 1.0},
        {2, 3, 0, 0.0},
        {3, 5, 0.4, 0.5800960000000001},
        {10, 4, 0.7, 0.42060564576099985},
        {2.5, 1, 0.3, 0.049295030175464945},  // x^a
        {0.5, 0.5, 0.25, 1.0 / 3.0},          // (2/pi) asin(sqrt x)
        {50, 50, 0.5, 0.5},                   // needs a rescaled fraction
        {100, 100, 0.52, 0.7140328471877412},
        {1, 1000.5, 0.9, 1.0},                  // complement of an underflowed fraction
        {0.001, 1, 0.001, 0.9931160484209338},  // x^a: the fraction near its switch point
    };
    for (const auto &c : cases) {
        bool u = true;
        double got = ibeta_value(c.a, c.b, c.x, u);
        EXPECT_FALSE(u) << c.a << "," << c.b << "," << c.x;
        EXPECT_NEAR(got, c.want, 1e-14 * c.want + 1e-16)
            << "ibeta(" << c.a << "," << c.b << "," << c.x << ")";
    }
}

TEST(IncompleteBeta, FailuresAreUndefined) {
    struct args {
        double a, b, x;
    };
    // Bad parameters; I_1e-6(1000.5, 1) = 1e-6003 underflows.
    const args cases[] = {{0, 1, 0.5},  {1, -1, 0.5},      {1, 1, 2},
                          {1, 1, -0.1}, {1000.5, 1, 1e-6}, {1, 1, NAN}};
    for (const auto &c : cases) {
        bool u = false;
        double got = ibeta_value(c.a, c.b, c.x, u);
        EXPECT_TRUE(u) << "ibeta(" << c.a << "," << c.b << "," << c.x << ") gave " << got;
    }
}

TEST(ErrorFunction, Family) {
    // A&S table 7.1 / math.erf.
    const ref1 erf_cases[] = {
        {0.1, 0.1124629160182849},
        {0.5, 0.5204998778130465},
        {1, 0.8427007929497149},
        {2, 0.9953222650189527},
        {3, 0.9999779095030014},
        {-1, -0.8427007929497149},
        {0, 0.0},
        {10, 1.0},
        {-1e300, -1.0},
        {1e-60, 1.1283791670955126e-60},  // 2x/sqrt(pi); the prefactor is still normal
    };
    for (const auto &c : erf_cases) {
        bool u = true;
        double got = erf_value(c.x, u);
        EXPECT_FALSE(u) << c.x;
        expect_close(got, c.want, 1e-15, "erf", c.x);

        double gotc = erfc_value(c.x, u);
        EXPECT_FALSE(u) << c.x;
        EXPECT_NEAR(gotc, 1 - c.want, 1e-15) << "erfc(" << c.x << ")";
    }
    const ref1 norm_cases[] = {
        {0, 0.5}, {1.96, 0.9750021048517795}, {-1, 0.15865525393145707}};  // A&S 26.2
    for (const auto &c : norm_cases) {
        bool u = true;
        double got = norm_value(c.x, u);
        EXPECT_FALSE(u) << c.x;
        EXPECT_NEAR(got, c.want, 1e-15) << "norm(" << c.x << ")";
    }
    bool u = false;
    erf_value(NAN, u);
    EXPECT_TRUE(u);
}

TEST(InverseErrorFunction, RationalApproximations) {
    // Rational starting values refined by Halley steps in every range.
    const ref1 cases[] = {
        {0.1, 0.08885599049425769},     {0.5, 0.4769362762044699},
        {-0.3, -0.2724627147267543},    {0.9, 1.163087153676674},      // w <= 2.5
        {0.999, 2.3267537655135246},    {0.99999, 3.123413274341571},  // 2.5 < w < 4
        {-0.99999, -3.123413274341571},
    };
    for (const auto &c : cases) {
        bool u = true;
        double got = inverf_value(c.x, u);
        EXPECT_FALSE(u) << c.x;
        expect_close(got, c.want, 1e-14, "inverf", c.x);
    }
    bool u = true;
    double zero = inverf_value(0, u);
    EXPECT_FALSE(u);
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));  // no "-0"

    const double bad[] = {1, -1, 1.5, -7, INFINITY, NAN};
    for (double x : bad) {
        u = false;
        inverf_value(x, u);
        EXPECT_TRUE(u) << "inverf(" << x << ")";
    }
}

TEST(InverseNormal, CentreAndTails) {
    const ref1 cases[] = {
        {0.975, 1.959963984540055},  {0.025, -1.959963984540054}, {0.8, 0.8416212335729147},
        {0.3, -0.5244005127080409},  {1e-5, -4.2648907939228256}, {1e-10, -6.3613409024040575},
        {1e-12, -7.034483825301132}, {1e-20, -9.262340089798407},  // tail formula
    };
    for (const auto &c : cases) {
        bool u = true;
        double got = invnorm_value(c.x, u);
        EXPECT_FALSE(u) << c.x;
        expect_close(got, c.want, 1e-14, "invnorm", c.x);
    }
    bool u = true;
    double mid = invnorm_value(0.5, u);
    EXPECT_FALSE(u);
    EXPECT_EQ(mid, 0.0);
    EXPECT_FALSE(std::signbit(mid));

    const double bad[] = {0, -0.5, -1e-300, 1, 2, NAN};
    for (double p : bad) {
        u = false;
        invnorm_value(p, u);
        EXPECT_TRUE(u) << "invnorm(" << p << ")";
    }
}

TEST(Random, SequenceAndRestart) {
    // z of the combined generator from the plain products s1 = 40014 s1 mod 2147483563 and
    // s2 = 40692 s2 mod 2147483399, both seeded 1234567890 (python3 integers).
    const int32_t z[] = {477723698, 286362916, 1151027692, 1773194800, 167524597};
    EXPECT_DOUBLE_EQ(ranf(-1), z[0] * 4.656613057e-10);
    for (int i = 1; i < 5; i++)
        EXPECT_DOUBLE_EQ(ranf(i == 2 ? 0.5 : 0), z[i] * 4.656613057e-10) << i;
    // Any negative argument restarts; non-negative ones (and NaN) continue.
    EXPECT_DOUBLE_EQ(ranf(-0.001), z[0] * 4.656613057e-10);
    EXPECT_DOUBLE_EQ(ranf(NAN), z[1] * 4.656613057e-10);
}

TEST(Random, StaysInsideOpenInterval) {
    ranf(-1);
    for (int i = 0; i < 200000; i++) {
        double r = ranf(0);
        ASSERT_GT(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(LibraryErrors, NoneForDefinedResults) {
    // The evaluator turns any EDOM/ERANGE or invalid, divide-by-zero or overflow flag into an
    // undefined result, so a defined value must not raise one on the way.
    std::feclearexcept(FE_ALL_EXCEPT);
    errno = 0;
    bool u = false;
    erf_value(1e-60, u);
    erf_value(20, u);
    erf_value(1e300, u);
    erfc_value(-30, u);
    norm_value(-37, u);
    gamma_value(-0.5, u);
    gamma_value(34, u);
    lgamma_value(1e-300, u);
    igamma_value(2, 1e300, u);
    igamma_value(30, 39, u);
    ibeta_value(1, 1000.5, 0.9, u);
    ibeta_value(50, 50, 0.5, u);
    inverf_value(0.999999, u);
    invnorm_value(1e-300, u);
    ranf(-1);
    EXPECT_EQ(errno, 0);
    EXPECT_FALSE(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW));
}
