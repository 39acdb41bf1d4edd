// Complex division and powers computed to the last bits: scaled so no intermediate
// overflows or underflows where the result itself does not, and exact where the true result
// is exactly representable ({0,1}**2 is -1).
#pragma once
#include <cmath>
#include <cstdint>

struct cplx_result {
    double re, im;
    bool undef;  // no finite value (a zero base with a non-positive exponent)
};

// (ar + i ai)(br + i bi). When both imaginary parts are nonzero each part of the plain
// formula can lose every digit to cancellation; Kahan's fused form of a*b - c*d keeps it to
// about one rounding. Otherwise the plain formula is already rounded once per part.
inline void complex_multiply(double ar, double ai, double br, double bi, double *re, double *im) {
    if (ai == 0.0 || bi == 0.0) {
        *re = ar * br - ai * bi;
        *im = ar * bi + ai * br;
        return;
    }
    double w = ai * bi;
    *re = std::fma(ar, br, -w) + std::fma(-ai, bi, w);
    double v = -ai * br;
    *im = std::fma(ar, bi, -v) + std::fma(ai, br, v);
}

// (ar + i ai) / (br + i bi) for bi != 0.
cplx_result complex_divide(double ar, double ai, double br, double bi);

// z**n for an integer n, by binary powering in double-double arithmetic.
cplx_result complex_int_power(double re, double im, int64_t n);

// a**b with a complex exponent, on the principal branch of the logarithm.
cplx_result complex_power(double ar, double ai, double br, double bi);

// sin(pi t) and cos(pi t), exact at the multiples of 1/2.
void sincospi(double t, double *s, double *c);
