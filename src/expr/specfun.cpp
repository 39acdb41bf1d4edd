// Special functions: Lanczos log-gamma, incomplete gamma by series and continued fraction,
// incomplete beta by continued fraction, a combined congruential generator, and rational
// approximations for the inverse error function.
#include "expr/specfun.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace specfun {

int signgam = 1;

namespace {

constexpr double a[9] = {
    0.9999999999998099,   676.5203681218851,     -1259.1392167224028,
    771.3234287776531,    -176.6150291621406,    12.507343278686905,
    -0.13857109526572012, 9.984369578019572e-06, 1.5056327351493116e-07,
};

constexpr double EPS = 1.1920928955078125e-07;       // 2^-23
constexpr double FLT_BOUND = 3.402823466385288e+38;  // rescaling bound of the fraction
constexpr double LN_SQRT_2PI = 0.9189385332046726;
constexpr double LN_PI = 1.1447298858494002;

// exp of anything below this is no longer a normal double.
const double UNDERFLOW_EXP = std::log(DBL_MIN);

constexpr int32_t Xm1 = 2147483563, Xm2 = 2147483399;
constexpr int32_t Xa1 = 40014, Xa2 = 40692;
int32_t s1, s2;
bool firsttime = true;

constexpr double eps = 1e-10;
constexpr double sqrt2 = 1.414213562373095;

constexpr double a1 = -0.5751703, a2 = -1.896513, a3 = -0.05496261;
constexpr double b0 = -0.113773, b1 = -3.293474, b2 = -2.374996, b3 = -1.187515;
constexpr double c0 = -0.1146666, c1 = -0.1314774, c2 = -0.2368201, c3 = 0.05073975;
constexpr double d0 = -44.27977, d1 = 21.98546, d2 = -7.586103;
constexpr double e0 = -0.05668422, e1 = 0.3937021, e2 = -0.3166501, e3 = 0.06208963;
constexpr double f0 = -6.266786, f1 = 4.666263, f2 = -2.962883;
constexpr double g0 = 0.0001851159, g1 = -0.002028152, g2 = -0.1498384, g3 = 0.01078639;
constexpr double h0 = 0.09952975, h1 = 0.5211733, h2 = -0.06888301;

// The tail formula in terms of w = sqrt(-ln(1 - z^2)); shared by both inverses.
double inverse_tail(double w) {
    double v = 1.0 / w;
    return w + w * (g0 + ((g3 * v + g2) * v + g1) * v / (((v + h2) * v + h1) * v + h0));
}

}  // namespace

double lngamma(double x) {
    signgam = 1;
    if (std::isinf(x)) return HUGE_VAL;
    return x <= 0 ? lgamneg(x) : lgampos(x);
}

double lgampos(double x) {
    double s = a[0];
    for (int i = 1; i < 9; i++) s += a[i] / (x + (i - 1));
    double t = x + 6.5;
    return std::log(s) + LN_SQRT_2PI - t + (x - 0.5) * std::log(t);
}

double lgamneg(double x) {
    // sin(pi x) through the exact remainder mod 2: pi*x itself loses the fraction of a large
    // x, which would hide the poles at big negative integers.
    double s = std::sin(PI_VALUE * std::fmod(x, 2.0));
    if (std::fabs(s) < EPS) {
        return HUGE_VAL;  // a pole: ln 0
    }
    if (s < 0) {
        s = -s;
        signgam = -1;
    }
    return LN_PI - lgampos(1.0 - x) - std::log(s);
}

double igamma(double a, double x) {
    if (x < 0 || a <= 0) return -1;
    if (x == 0) return 0;
    if (std::isinf(x)) return 1;
    double L = a * std::log(x) - x - lngamma(a + 1);

    if (x > 1 && x >= a + 2) {
        // Continued fraction for the upper part Q; below the bound Q vanishes next to 1.
        if (L < UNDERFLOW_EXP) return 1;
        double F = std::exp(L);
        double y = 1 - a, z = x + y + 1;
        double p1 = 1, q1 = x, p2 = x + 1, q2 = z * x;
        double f = p2 / q2;
        for (int i = 1; i <= 100; i++) {
            y += 1;
            z += 2;
            double c = y * i;
            double p = p2 * z - p1 * c;
            double q = q2 * z - q1 * c;
            if (q != 0) {
                double r = p / q;
                if (std::fabs(f - r) <= std::fmin(r * EPS, EPS)) return 1 - a * F * r;
                f = r;
            }
            p1 = p2;
            q1 = q2;
            p2 = p;
            q2 = q;
            if (std::fabs(p) >= FLT_BOUND) {
                p1 /= FLT_BOUND;
                q1 /= FLT_BOUND;
                p2 /= FLT_BOUND;
                q2 /= FLT_BOUND;
            }
        }
        return -1;
    }

    if (L < UNDERFLOW_EXP) return -1;  // P itself underflows
    double F = std::exp(L);
    double r = a, c = 1, s = 1;
    for (int i = 0; i <= 100; i++) {
        r += 1;
        c *= x / r;
        s += c;
        if (c < s * EPS) return s * F;
    }
    return -1;
}

double ibeta(double a, double b, double x) {
    if (a <= 0 || b <= 0 || x < 0 || x > 1) return -1;
    if (x == 0 || x == 1) return x;
    if (a < (a + b) * x) {
        double r = confrac(b, a, 1 - x);
        return r < 0 ? -1 : 1 - r;
    }
    double r = confrac(a, b, x);
    return r == 0 ? -1 : r;  // 0 only when the prefactor underflowed
}

double confrac(double a, double b, double x) {
    double l = a * std::log(x) + lngamma(a + b) + b * std::log(1 - x) - lngamma(a + 1) - lngamma(b);
    if (l < UNDERFLOW_EXP) return 0;
    double F = std::exp(l);
    double A_lo = 0, B_lo = 1, A_hi = F, B_hi = 1, f = F;
    for (int i = 0; i <= 100; i++) {
        int j = i + 1;
        double p = a + 2 * i + 1;
        double d1 = -(a + i) * (a + b + i) * x / p / (p - 1);
        double d2 = (b - j) * j * x / p / (p + 1);
        A_lo = A_hi + d1 * A_lo;
        B_lo = B_hi + d1 * B_lo;
        A_hi = A_lo + d2 * A_hi;
        B_hi = B_lo + d2 * B_hi;
        if (std::fabs(B_hi) < EPS) B_hi = 0;
        if (B_hi != 0) {
            // Rescale so the denominator stays 1: left alone it decays below EPS for larger
            // a and b, and the zero test above would then wreck a converging fraction.
            A_lo /= B_hi;
            B_lo /= B_hi;
            A_hi /= B_hi;
            B_hi = 1;
            double r = A_hi;
            if (std::fabs(r - f) < std::fabs(r) * EPS) return r;
            f = r;
        }
    }
    return -1;
}

double ranf(double init) {
    if (init < 0 || firsttime) {
        firsttime = false;
        s1 = s2 = 1234567890;
    }
    // Schrage's method: every product stays below 2^31.
    int32_t k = s1 / 53668;
    s1 = Xa1 * (s1 - k * 53668) - k * 12211;
    if (s1 < 0) s1 += Xm1;
    k = s2 / 52774;
    s2 = Xa2 * (s2 - k * 52774) - k * 3791;
    if (s2 < 0) s2 += Xm2;
    int32_t z = s1 - s2;
    if (z < 1) z += Xm1 - 1;
    return z * 4.656613057e-10;
}

double inverse_error_func(double x) {
    double sigma = x <= 0 ? -1 : 1;
    double z = std::fabs(x);
    double f;
    if (z <= 0.85) {
        double z2 = z * z;
        f = z + z * (b0 + a1 * z2 / (b1 + z2 + a2 / (b2 + z2 + a3 / (b3 + z2))));
    } else {
        // (1 - z) z + (1 - z) is 1 - z^2 without the cancellation near 1.
        double w = std::sqrt(-std::log((1 - z) * z + (1 - z)));
        if (w <= 2.5)
            f = (c0 + ((c3 * w + c2) * w + c1) * w / (((w + d2) * w + d1) * w + d0)) * w + w;
        else if (w < 4)
            f = (e0 + ((e3 * w + e2) * w + e1) * w / (((w + f2) * w + f1) * w + f0)) * w + w;
        else
            f = inverse_tail(w);
    }
    return sigma * f;
}

double inverse_normal_func(double p) {
    if (p <= eps) {
        double t = 2 * p;
        return -sqrt2 * inverse_tail(std::sqrt(-std::log(t - t * t + t)));
    }
    return -sqrt2 * inverse_error_func(1 - 2 * p);
}

namespace {

// P(0.5, x^2), the core of the error function family. Past 27 the routine's answer is 1
// anyway (the fraction's prefactor underflows); deciding early keeps x^2 from overflowing.
double p_half(double x) { return std::fabs(x) > 27 ? 1 : igamma(0.5, x * x); }

}  // namespace

double erf_value(double x, bool &undef) {
    double p = p_half(x);
    undef = p < 0;
    return x < 0 ? -p : p;
}

double erfc_value(double x, bool &undef) {
    double p = p_half(x);
    undef = p < 0;
    return x < 0 ? 1 + p : 1 - p;
}

double norm_value(double x, bool &undef) {
    double e = erf_value(x * 0.7071067811865476, undef);
    return 0.5 * (1 + e);
}

double gamma_value(double x, bool &undef) {
    double l = lngamma(x);
    undef = !(l <= 88);  // also catches the poles (infinite) and NaN
    return undef ? 0 : signgam * std::exp(l);
}

double lgamma_value(double x, bool &undef) {
    double l = lngamma(x);
    undef = !std::isfinite(l);
    return l;
}

double igamma_value(double a, double x, bool &undef) {
    double p = igamma(a, x);
    undef = !(p >= 0);
    return p;
}

double ibeta_value(double a, double b, double x, bool &undef) {
    double p = ibeta(a, b, x);
    undef = !(p >= 0);
    return p;
}

double inverf_value(double x, bool &undef) {
    undef = !(std::fabs(x) < 1);
    // + 0.0 turns the -0 that inverf(0) would give into 0.
    return undef ? 0 : inverse_error_func(x) + 0.0;
}

double invnorm_value(double p, bool &undef) {
    if (!(std::fabs(p) < 1) || p <= 0) {
        // p <= 0 has no real logarithm in the tail formula.
        undef = true;
        return 0;
    }
    double r = inverse_normal_func(p) + 0.0;
    undef = !std::isfinite(r);
    return r;
}

}  // namespace specfun

namespace {

double pop_real() {
    num_value v;
    return real(pop(&v));
}

// Undefined results of these functions are pushed as the integer 0.
void push_or_int_zero(double r, bool undef) {
    num_value v;
    if (undef) {
        undefined = true;
        push(Ginteger(&v, 0));
    } else {
        push(Gcomplex(&v, r, 0.0));
    }
}

// ... and of these as the complex 0.
void push_or_zero(double r, bool undef) {
    num_value v;
    if (undef) {
        undefined = true;
        r = 0;
    }
    push(Gcomplex(&v, r, 0.0));
}

}  // namespace

int f_erf(argument *) {
    bool u;
    double r = specfun::erf_value(pop_real(), u);
    push_or_int_zero(r, u);
    return 1;
}

int f_erfc(argument *) {
    bool u;
    double r = specfun::erfc_value(pop_real(), u);
    push_or_int_zero(r, u);
    return 1;
}

int f_gamma(argument *) {
    bool u;
    double r = specfun::gamma_value(pop_real(), u);
    push_or_int_zero(r, u);
    return 1;
}

int f_lgamma(argument *) {
    bool u;
    double r = specfun::lgamma_value(pop_real(), u);
    push_or_zero(r, u);
    return 1;
}

int f_ibeta(argument *) {
    double x = pop_real();
    double b = pop_real();
    double a = pop_real();
    bool u;
    double r = specfun::ibeta_value(a, b, x, u);
    push_or_int_zero(r, u);
    return 1;
}

int f_igamma(argument *) {
    double x = pop_real();
    double a = pop_real();
    bool u;
    double r = specfun::igamma_value(a, x, u);
    push_or_int_zero(r, u);
    return 1;
}

int f_rand(argument *) {
    num_value v;
    push(Gcomplex(&v, specfun::ranf(pop_real()), 0.0));
    return 1;
}

int f_normal(argument *) {
    bool u;
    double r = specfun::norm_value(pop_real(), u);
    push_or_int_zero(r, u);
    return 1;
}

int f_inverse_erf(argument *) {
    bool u;
    double r = specfun::inverf_value(pop_real(), u);
    push_or_zero(r, u);
    return 1;
}

int f_inverse_normal(argument *) {
    bool u;
    double r = specfun::invnorm_value(pop_real(), u);
    push_or_zero(r, u);
    return 1;
}
