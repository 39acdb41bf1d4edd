// The one number type of the command language: a 32-bit integer or a complex number.
#pragma once
#include <cstdint>

enum { NUM_INT = 0, NUM_CMPLX = 1 };

// Plain data; ival and (re, im) are kept side by side rather than in a union so that
// copying or reading the "wrong" member is never undefined behaviour.
struct num_value {
    int kind = NUM_INT;
    int32_t ival = 0;
    double re = 0.0;
    double im = 0.0;
};

constexpr double PI_VALUE = 3.141592653589793;

num_value *Ginteger(num_value *v, int32_t i);
num_value *Gcomplex(num_value *v, double re, double im);
double real(const num_value *v);
double imag(const num_value *v);
double magnitude(const num_value *v);
double angle(const num_value *v);
