// Scaled complex division and exact integer powers, so that no intermediate overflows or
// underflows where the result does not.
#include "expr/complex_arith.h"

#include <cmath>
#include <complex>

namespace {

// a*b - c*d with about one rounding of error (Kahan's use of the fused multiply-add): the
// plain form can lose every digit when the two products nearly cancel.
double diff_of_products(double a, double b, double c, double d) {
    double w = c * d;
    double e = std::fma(-c, d, w);
    double f = std::fma(a, b, -w);
    return f + e;
}

// Double-double numbers (hi + lo, |lo| <= ulp(hi)/2), enough for the few operations here.
struct dd {
    double hi, lo;
};

dd quick_two_sum(double a, double b) {
    double s = a + b;
    return {s, b - (s - a)};
}

dd two_sum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

dd dd_add(dd a, dd b) {
    dd s = two_sum(a.hi, b.hi);
    dd t = two_sum(a.lo, b.lo);
    s.lo += t.hi;
    s = quick_two_sum(s.hi, s.lo);
    s.lo += t.lo;
    return quick_two_sum(s.hi, s.lo);
}

dd dd_neg(dd a) { return {-a.hi, -a.lo}; }

dd dd_mul(dd a, dd b) {
    double p = a.hi * b.hi;
    double e = std::fma(a.hi, b.hi, -p);
    e += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p, e);
}

// A double-double quotient rounded to a double.
double dd_div(dd a, dd b) {
    double q = a.hi / b.hi;
    double r = std::fma(-q, b.hi, a.hi) + a.lo - q * b.lo;
    return q + r / b.hi;
}

struct cdd {
    dd re, im;
};

cdd cdd_mul(const cdd &a, const cdd &b) {
    return {dd_add(dd_mul(a.re, b.re), dd_neg(dd_mul(a.im, b.im))),
            dd_add(dd_mul(a.re, b.im), dd_mul(a.im, b.re))};
}

// Keeps the larger part in [1, 2), moving the binary exponent into *e, so long products
// neither overflow nor underflow on the way.
void rescale(cdd &z, int64_t *e) {
    double m = std::fmax(std::fabs(z.re.hi), std::fabs(z.im.hi));
    if (m == 0.0) return;
    int k = std::ilogb(m);
    if (k == 0) return;
    z.re = {std::ldexp(z.re.hi, -k), std::ldexp(z.re.lo, -k)};
    z.im = {std::ldexp(z.im.hi, -k), std::ldexp(z.im.lo, -k)};
    *e += k;
}

// 2^e times x, for an exponent of any size (beyond the range it gives 0 or an overflow).
double scale2(double x, int64_t e) {
    if (x == 0.0) return x;
    if (e > 4096) e = 4096;
    if (e < -4096) e = -4096;
    return std::ldexp(x, int(e));
}

constexpr double PI_HI = 3.141592653589793;
constexpr double PI_LO = 1.2246467991473532e-16;  // pi - PI_HI

// sin and cos of pi*f for |f| <= 1/4, with pi*f carried in two doubles.
void sincospi_small(double f, double *s, double *c) {
    double p = PI_HI * f;
    double q = std::fma(PI_HI, f, -p) + PI_LO * f;
    double sp = std::sin(p), cp = std::cos(p);
    *s = sp + q * cp;
    *c = cp - q * sp;
}

}  // namespace

void sincospi(double t, double *s, double *c) {
    double r = std::fmod(t, 2.0);  // exact
    double q = std::nearbyint(2.0 * r);
    double f = r - 0.5 * q;  // exact, |f| <= 1/4
    double sf, cf;
    sincospi_small(f, &sf, &cf);
    switch (((int(q) % 4) + 4) % 4) {
    case 0: *s = sf, *c = cf; break;
    case 1: *s = cf, *c = -sf; break;
    case 2: *s = -sf, *c = -cf; break;
    default: *s = -cf, *c = sf; break;
    }
    // Exact zeros come out as +0.
    *s += 0.0;
    *c += 0.0;
}

cplx_result complex_divide(double ar, double ai, double br, double bi) {
    // Scale both operands by powers of two (exact) so that the squared modulus of the
    // divisor lies in [1, 8) and the products are of ordinary size.
    int kb = std::ilogb(std::fmax(std::fabs(br), std::fabs(bi)));
    double c = std::ldexp(br, -kb), d = std::ldexp(bi, -kb);
    int ka = 0;
    if (ar != 0.0 || ai != 0.0) ka = std::ilogb(std::fmax(std::fabs(ar), std::fabs(ai)));
    double a = std::ldexp(ar, -ka), b = std::ldexp(ai, -ka);
    double den = std::fma(c, c, d * d);
    double re = diff_of_products(a, c, -b, d) / den;
    double im = diff_of_products(b, c, a, d) / den;
    int64_t e = int64_t(ka) - kb;
    return {scale2(re, e), scale2(im, e), false};
}

cplx_result complex_int_power(double re, double im, int64_t n) {
    if (im == 0.0) {
        if (re == 0.0 && n < 0) return {0.0, 0.0, true};
        return {std::pow(re, double(n)), 0.0, false};
    }
    uint64_t k = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
    cdd r = {{1.0, 0.0}, {0.0, 0.0}};
    cdd base = {{re, 0.0}, {im, 0.0}};
    int64_t er = 0, eb = 0;
    rescale(base, &eb);
    while (k) {
        if (k & 1u) {
            r = cdd_mul(r, base);
            er += eb;
            rescale(r, &er);
        }
        k >>= 1;
        if (!k) break;
        base = cdd_mul(base, base);
        eb *= 2;
        rescale(base, &eb);
    }
    if (n >= 0) return {scale2(r.re.hi + r.re.lo, er), scale2(r.im.hi + r.im.lo, er), false};
    // 1/r = conj(r) / |r|^2, |r|^2 in [1, 8) after the rescaling.
    dd den = dd_add(dd_mul(r.re, r.re), dd_mul(r.im, r.im));
    double qr = dd_div(r.re, den), qi = -dd_div(r.im, den);
    return {scale2(qr, -er), scale2(qi, -er) + 0.0, false};
}

cplx_result complex_power(double ar, double ai, double br, double bi) {
    if (ar == 0.0 && ai == 0.0) {
        // 0 to a power with positive real part is 0, to the power 0 it is 1; otherwise
        // there is no value.
        if (br == 0.0 && bi == 0.0) return {1.0, 0.0, false};
        if (br > 0.0) return {0.0, 0.0, false};
        return {0.0, 0.0, true};
    }
    if (bi == 0.0 && std::fabs(br) <= 9007199254740992.0 && br == std::trunc(br))
        return complex_int_power(ar, ai, int64_t(br));
    // The phase and the exponent are formed in extended precision: an error of one unit in
    // b log a is an error of |b log a| units in the result.
    using ldouble = long double;
    if (ai == 0.0 && ar > 0.0) {
        double m = std::pow(ar, br);
        if (bi == 0.0) return {m, 0.0, false};
        ldouble t = bi * std::log(ldouble(ar));
        return {double(m * std::cos(t)), double(m * std::sin(t)), false};
    }
    if (ai == 0.0 && bi == 0.0) {
        // A negative base: |a|^b e^(i pi b).
        double m = std::pow(-ar, br);
        double s, c;
        sincospi(br, &s, &c);
        return {m * c, m * s, false};
    }
    std::complex<ldouble> w =
        std::complex<ldouble>(br, bi) * std::log(std::complex<ldouble>(ar, ai));
    std::complex<ldouble> r = std::exp(w);
    double re = double(r.real()), im = double(r.imag());
    return {re, im, !std::isfinite(re) || !std::isfinite(im)};
}
