// Special functions: the C library's error, gamma and log-gamma functions; the regularized
// incomplete gamma and beta functions by series and continued fractions whose prefactors
// are formed from Stirling's series so that large parameters keep full precision
// (Temme's and DiDonato & Morris's way of writing them); the normal distribution with its
// argument carried in two doubles (Cody); a combined congruential generator; and the
// inverses of erf and of the normal distribution, rational starting values refined by
// Halley steps.
#include "expr/specfun.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace specfun {

int signgam = 1;

namespace {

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

constexpr double TWO_OVER_SQRT_PI = 1.1283791670955126;
constexpr double INV_SQRT_2PI = 0.3989422804014327;
constexpr double SQRT1_2 = 0.7071067811865476;
constexpr double SQRT1_2_LO = -4.8336466567264565e-17;  // 1/sqrt(2) - SQRT1_2

// Iterations allowed to a series or continued fraction; both need about 10 sqrt(a) at
// parameters a near the argument.
constexpr int MAX_TERMS = 2000000;

// The tail formula in terms of w = sqrt(-ln(1 - z^2)); shared by both inverses.
double inverse_tail(double w) {
    double v = 1.0 / w;
    return w + w * (g0 + ((g3 * v + g2) * v + g1) * v / (((v + h2) * v + h1) * v + h0));
}

// The rational approximations to erf^-1, good to about 1e-7: the starting value.
double inverse_erf_start(double z) {
    if (z <= 0.85) {
        double z2 = z * z;
        return z + z * (b0 + a1 * z2 / (b1 + z2 + a2 / (b2 + z2 + a3 / (b3 + z2))));
    }
    // (1 - z) z + (1 - z) is 1 - z^2 without the cancellation near 1.
    double w = std::sqrt(-std::log((1 - z) * z + (1 - z)));
    if (w <= 2.5)
        return (c0 + ((c3 * w + c2) * w + c1) * w / (((w + d2) * w + d1) * w + d0)) * w + w;
    if (w < 4) return (e0 + ((e3 * w + e2) * w + e1) * w / (((w + f2) * w + f1) * w + f0)) * w + w;
    return inverse_tail(w);
}

bool is_pole(double x) { return x <= 0 && x == std::floor(x); }

constexpr double STIRLING_FROM = 10.0;

// The prefactors are formed in extended precision, and the incomplete beta function runs
// in it throughout: near the switch between the fraction and its complement the fraction's
// first denominators cancel to about (a + 1 - (a + b) x) / (a + 1), and 1 - x itself must
// keep the bits of a small x.
using ldouble = long double;
constexpr ldouble PI_L = 3.14159265358979323846264338327950288L;

ldouble stirling_corr_l(ldouble a) {
    ldouble r = 1 / a, r2 = r * r;
    return r * (1.0L / 12 +
                r2 * (-1.0L / 360 +
                      r2 * (1.0L / 1260 +
                            r2 * (-1.0L / 1680 +
                                  r2 * (1.0L / 1188 +
                                        r2 * (-691.0L / 360360 +
                                              r2 * (1.0L / 156 + r2 * (-3617.0L / 122400))))))));
}

ldouble log1pmx_neg_l(ldouble mu) {
    if (mu > -0.5L && mu < 1.0L) {
        ldouble s = mu / (2 + mu), ss = s * s;
        ldouble term = s * ss, sum = 0;
        for (int k = 3; k < 300; k += 2) {
            ldouble t = term / k;
            sum += t;
            if (std::fabs(t) <= std::fabs(sum) * 1e-21L) break;
            term *= ss;
        }
        return mu * s - 2 * sum;
    }
    return mu - std::log1p(mu);
}

// x^a e^-x / Gamma(a + 1), the prefactor of both forms of P(a, x). Its exponent reaches
// hundreds, and each unit of error in it is a unit of relative error in P: hence the
// extended precision.
ldouble gamma_prefactor(double a, double x) {
    if (a < STIRLING_FROM) {
        ldouble la = a * std::log(ldouble(x));
        if (la > -700 && la < 700 && x < 700)
            return std::pow(ldouble(x), ldouble(a)) * std::exp(-ldouble(x)) /
                   std::tgamma(ldouble(a) + 1);
        ldouble l = la - x - std::lgamma(ldouble(a) + 1);
        return l < -746 ? 0 : std::exp(l);
    }
    // (x/a)^a e^(a - x) / (sqrt(2 pi a) Gamma*(a)), the exponent -a (mu - ln(1 + mu)).
    ldouble mu = (ldouble(x) - a) / a;
    ldouble e = -a * log1pmx_neg_l(mu) - stirling_corr_l(a);
    if (e < -746) return 0;
    return std::exp(e) / std::sqrt(2 * PI_L * a);
}

// x^a y^b / B(a, b) with y = 1 - x, the prefactor of the incomplete beta fraction.
ldouble beta_prefactor(ldouble a, ldouble b, ldouble x, ldouble y) {
    if (a < STIRLING_FROM && b < STIRLING_FROM) {
        ldouble l = a * std::log(x) + b * std::log(y);
        if (l > -700)
            return std::pow(x, a) * std::pow(y, b) * std::tgamma(a + b) /
                   (std::tgamma(a) * std::tgamma(b));
        l += std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b);
        return l < -746 ? 0 : std::exp(l);
    }
    if (a >= STIRLING_FROM && b >= STIRLING_FROM) {
        // sqrt(ab / (2 pi (a+b))) (x/x0)^a (y/y0)^b Gamma*(a+b) / (Gamma*(a) Gamma*(b)) with
        // x0 = a/(a+b); a mu1 + b mu2 = 0, so only the second-order parts of the logs stay.
        ldouble t = b * x - a * y;  // (a + b) x - a
        ldouble e = -a * log1pmx_neg_l(t / a) - b * log1pmx_neg_l(-t / b) + stirling_corr_l(a + b) -
                    stirling_corr_l(a) - stirling_corr_l(b);
        if (e < -746) return 0;
        return std::exp(e) * std::sqrt(a / (a + b) * b / (2 * PI_L));
    }
    // One small parameter: the prefactor is symmetric in (a, x) and (b, y), so let a be it.
    if (a >= STIRLING_FROM) {
        std::swap(a, b);
        std::swap(x, y);
    }
    // (x(a+b))^a e^(-a) / Gamma(a) (1 + mu2)^b sqrt(b/(a+b)) Gamma*(a+b)/Gamma*(b),
    // mu2 = (a y - b x) / b.
    ldouble t = a * y - b * x;
    ldouble e = a * std::log(x * (a + b)) - a + t - b * log1pmx_neg_l(t / b) +
                stirling_corr_l(a + b) - stirling_corr_l(b) - std::lgamma(a);
    if (e < -746) return 0;
    return std::exp(e) * std::sqrt(b / (a + b));
}

// The continued fraction of I_x(a, b) (modified Lentz), or -1 without convergence.
template <typename T>
T beta_fraction(T a, T b, T x, T y, T tol) {
    const T tiny = 1e-300L;
    auto small = [&](T v) { return (v < 0 ? -v : v) < tiny; };
    T qab = a + b, qap = a + 1, qam = a - 1;
    // 1 - (a + b) x / (a + 1), written as (a y - b x + 1) / (a + 1) with y = 1 - x.
    T c = 1, d = (a * y - b * x + 1) / qap;
    if (small(d)) d = tiny;
    d = 1 / d;
    T h = d;
    for (int m = 1; m <= MAX_TERMS; m++) {
        T m2 = 2 * m;
        T aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (small(d)) d = tiny;
        c = 1 + aa / c;
        if (small(c)) c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (small(d)) d = tiny;
        c = 1 + aa / c;
        if (small(c)) c = tiny;
        d = 1 / d;
        T del = d * c;
        h *= del;
        if ((del < 1 ? 1 - del : del - 1) < tol) return h;
    }
    return -1;
}

// I_x(a, b) by the fraction, which converges fast for x below the mean.
ldouble ibeta_direct(ldouble a, ldouble b, ldouble x, ldouble y) {
    ldouble f = beta_prefactor(a, b, x, y);
    if (f == 0) return 0;
    // Beyond about 1e8 the fraction takes so many steps near the mean that even extended
    // precision loses 1e-14: there it runs in quadruple precision (in software, but only
    // some 10 sqrt(a + b) steps).
    ldouble h = a + b < 1e8L ? beta_fraction(a, b, x, y, 1e-19L)
                             : ldouble(beta_fraction<__float128>(a, b, x, y, 1e-30L));
    return h < 0 ? -1 : f * h / a;
}

// erfc(t + lo) for a small lo: erfc(t) - lo erfc'(t), the second term good enough in
// plain precision. In the far tail the rounding of t alone would cost 2 t^2 ulps.
double erfc_split(double t, double lo) {
    double r = std::erfc(t);
    if (std::fabs(t) < 40) r -= lo * TWO_OVER_SQRT_PI * std::exp(-t * t);
    return r;
}

// Phi(x) = erfc(-x/sqrt 2)/2 with -x/sqrt 2 carried in two doubles (Cody's way).
double normal_cdf(double x) {
    double t = -x * SQRT1_2;
    return 0.5 * erfc_split(t, std::fma(-x, SQRT1_2, -t) - x * SQRT1_2_LO);
}

// P(a, x) for a >= 1e9 and |x/a - 1| < 1e-3 by Temme's uniform expansion
// P = Phi(eta sqrt a) - e^(-a eta^2/2) / sqrt(2 pi a) (c0(eta) + c1(eta)/a + ...), with
// eta^2/2 = lambda - 1 - ln lambda, lambda = x/a. The sums would need more than a million
// steps there; here eta is below 1e-3, so the Taylor series of c0 to eta^5 and of c1 to
// eta are exact to double precision, and the later terms are below 1e-27.
double igamma_temme(double a, double x) {
    ldouble mu = (ldouble(x) - a) / a;  // x - a is exact
    ldouble eta = std::sqrt(2 * log1pmx_neg_l(mu));
    if (mu < 0) eta = -eta;
    ldouble t0 = -1.0L / 3 +
                 eta * (1.0L / 12 +
                        eta * (-2.0L / 135 +
                               eta * (1.0L / 864 + eta * (1.0L / 2835 - eta * 139.0L / 777600))));
    ldouble t1 = -1.0L / 540 - eta / 288;
    ldouble r = std::exp(-0.5L * a * eta * eta) / std::sqrt(2 * PI_L * a) * (t0 + t1 / a);
    ldouble t = -eta * std::sqrt(ldouble(a) / 2);
    double t_hi = double(t);
    return double(0.5L * erfc_split(t_hi, double(t - t_hi)) - r);
}

}  // namespace

double lngamma(double x) {
    signgam = 1;
    if (std::isinf(x) || is_pole(x)) return HUGE_VAL;
    int sign = 1;
    double l = ::lgamma_r(x, &sign);
    signgam = sign < 0 ? -1 : 1;
    return l;
}

double igamma(double a, double x) {
    if (!(x >= 0) || !(a > 0) || std::isinf(a)) return -1;
    if (x == 0) return 0;
    if (std::isinf(x)) return 1;
    if (a >= 1e9 && std::fabs(x - a) < 1e-3 * a) return igamma_temme(a, x);
    ldouble d = gamma_prefactor(a, x);
    // Both sums run in extended precision: at large a they take some 10 sqrt(a) steps, and
    // the rounding of every step adds up.
    ldouble la = a, lx = x;
    if (x < a + 1) {
        // P = d (1 + x/(a+1) + x^2/((a+1)(a+2)) + ...); below the smallest double it fails.
        if (d == 0) return -1;
        ldouble term = 1, sum = 1;
        for (int n = 1; n <= MAX_TERMS; n++) {
            term *= lx / (la + n);
            sum += term;
            if (term <= sum * 1e-20L) {
                double p = double(d * sum);
                return p == 0 ? -1 : p;
            }
        }
        return -1;
    }
    if (d == 0) return 1;
    // Q = a d / (x + 1 - a - 1(1 - a)/(x + 3 - a - 2(2 - a)/(x + 5 - a - ...))), Lentz.
    const ldouble tiny = 1e-300L;
    ldouble bb = lx + 1 - la, c = 1 / tiny, dd = 1 / bb, h = dd;
    for (int i = 1; i <= MAX_TERMS; i++) {
        ldouble an = -i * (i - la);
        bb += 2;
        dd = an * dd + bb;
        if (std::fabs(dd) < tiny) dd = tiny;
        c = bb + an / c;
        if (std::fabs(c) < tiny) c = tiny;
        dd = 1 / dd;
        ldouble del = dd * c;
        h *= del;
        if (std::fabs(del - 1) < 1e-19L) return double(1 - la * d * h);
    }
    return -1;
}

double ibeta(double a, double b, double x) {
    if (!(a > 0) || !(b > 0) || !(x >= 0) || !(x <= 1) || std::isinf(a) || std::isinf(b)) return -1;
    if (x == 0 || x == 1) return x;
    ldouble y = 1 - ldouble(x);
    if (x * (a + b + 2) < a + 1) {
        ldouble r = ibeta_direct(a, b, x, y);
        return r == 0 ? -1 : double(r);  // 0 only when the prefactor underflowed
    }
    ldouble r = ibeta_direct(b, a, y, x);
    return r < 0 ? -1 : double(1 - r);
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
    double y = inverse_erf_start(z);
    // Halley steps on erf(y) = z, or on erfc(y) = 1 - z (exact) above 1/2 where the
    // residual of erf would be lost; erf'' / erf' = -2y either way.
    for (int i = 0; i < 2; i++) {
        double fp = TWO_OVER_SQRT_PI * std::exp(-y * y);
        if (fp == 0) break;
        double delta = z <= 0.5 ? (std::erf(y) - z) / fp : -(std::erfc(y) - (1 - z)) / fp;
        y -= delta / (1 + y * delta);
    }
    return sigma * y;
}

double inverse_normal_func(double p) {
    // Near the centre the residual of Phi would be lost against 1/2: there 2p - 1 is exact
    // and erf^-1 keeps its relative precision.
    if (p >= 0.25 && p <= 0.75) return M_SQRT2 * inverse_error_func(2 * p - 1);
    if (p > 0.5) return -inverse_normal_func(1 - p);  // 1 - p is exact
    double y;
    if (p <= eps) {
        double t = 2 * p;
        y = -sqrt2 * inverse_tail(std::sqrt(-std::log(t - t * t + t)));
    } else {
        y = -sqrt2 * inverse_erf_start(1 - 2 * p);
    }
    // Halley steps on Phi(y) = p; Phi'' / Phi' = -y.
    for (int i = 0; i < 2; i++) {
        double fp = INV_SQRT_2PI * std::exp(-0.5 * y * y);
        if (fp == 0) break;
        double delta = (normal_cdf(y) - p) / fp;
        y -= delta / (1 + 0.5 * y * delta);
    }
    return y;
}

double erf_value(double x, bool &undef) {
    undef = std::isnan(x);
    return std::erf(x);
}

double erfc_value(double x, bool &undef) {
    undef = std::isnan(x);
    return std::erfc(x);
}

double norm_value(double x, bool &undef) {
    undef = std::isnan(x);
    return undef ? 0 : normal_cdf(x);
}

double gamma_value(double x, bool &undef) {
    // Poles, and arguments whose gamma lies beyond the value limit, have no value.
    undef = !(x <= 171.7) || is_pole(x);
    if (undef) return 0;
    double g = std::tgamma(x);
    undef = !(std::fabs(g) <= RESULT_LIMIT);
    return undef ? 0 : g;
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
    if (!(p > 0 && p < 1)) {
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
