// The built-in elementary functions: opcode handlers and the real Bessel routines.
#pragma once
#include "expr/eval.h"

int f_real(argument *x);
int f_imag(argument *x);
int f_arg(argument *x);
int f_conjg(argument *x);
int f_sin(argument *x);
int f_cos(argument *x);
int f_tan(argument *x);
int f_asin(argument *x);
int f_acos(argument *x);
int f_atan(argument *x);
int f_sinh(argument *x);
int f_cosh(argument *x);
int f_tanh(argument *x);
int f_int(argument *x);
int f_abs(argument *x);
int f_sgn(argument *x);
// A negative real gives an imaginary root rather than an undefined result: -4 yields {0, 2}.
int f_sqrt(argument *x);
int f_exp(argument *x);
int f_log10(argument *x);
int f_log(argument *x);
int f_besj0(argument *x);
int f_besj1(argument *x);
// Zero or a negative argument makes the result undefined; an imaginary part beyond the zero
// threshold raises an error instead.
int f_besy0(argument *x);
int f_besy1(argument *x);
int f_floor(argument *x);
int f_ceil(argument *x);

double rj0(double x);
// Does no domain check itself; f_besy0 calls it only for x > 0.
double ry0(double x);
double rj1(double x);
double ry1(double x);
