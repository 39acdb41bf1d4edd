// Constructors and parts of the language's one number type.
#include "core/value.h"

#include <cmath>

num_value *Ginteger(num_value *v, int32_t i) {
    v->kind = NUM_INT;
    v->ival = i;
    v->re = 0.0;
    v->im = 0.0;
    return v;
}

num_value *Gcomplex(num_value *v, double re, double im) {
    v->kind = NUM_CMPLX;
    v->ival = 0;
    v->re = re;
    v->im = im;
    return v;
}

double real(const num_value *v) { return v->kind == NUM_INT ? double(v->ival) : v->re; }

double imag(const num_value *v) { return v->kind == NUM_INT ? 0.0 : v->im; }

double magnitude(const num_value *v) {
    if (v->kind == NUM_INT) return std::fabs(double(v->ival));
    return std::hypot(v->re, v->im);  // no overflow for parts beyond 1e154
}

// The angle of the integer 0 is pi: only positive integers have angle 0.
double angle(const num_value *v) {
    if (v->kind == NUM_INT) return v->ival > 0 ? 0.0 : PI_VALUE;
    if (v->im == 0.0) return v->re >= 0.0 ? 0.0 : PI_VALUE;
    return std::atan2(v->im, v->re);
}
