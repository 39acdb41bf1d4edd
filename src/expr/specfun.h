// Special functions of the command language: the error function family, gamma and its
// logarithm, the regularized incomplete gamma and beta functions, uniform random numbers,
// the normal distribution and the inverses of erf and of the normal distribution.
#pragma once
#include "expr/internal.h"

// Function-table handlers: each pops its arguments (last first), uses their real parts,
// pushes one value or marks the evaluation undefined, and returns 1.
int f_erf(argument *x);
int f_erfc(argument *x);
int f_gamma(argument *x);
int f_lgamma(argument *x);
int f_ibeta(argument *x);
int f_igamma(argument *x);
int f_rand(argument *x);
int f_normal(argument *x);
int f_inverse_erf(argument *x);
int f_inverse_normal(argument *x);

// The short names under which the function table lists the last three.
inline int f_norm(argument *x) { return f_normal(x); }
inline int f_inverf(argument *x) { return f_inverse_erf(x); }
inline int f_invnorm(argument *x) { return f_inverse_normal(x); }

// The numerical routines, on doubles. In a namespace because the C library already has a
// global signgam.
namespace specfun {

extern int signgam;  // sign of gamma(x), set by every lngamma

double lngamma(double x);                    // ln|gamma(x)|; sets signgam
double igamma(double a, double x);           // P(a, x), or -1 on failure
double ibeta(double a, double b, double x);  // I_x(a, b), or -1 on failure
double ranf(double init);                    // next number in (0, 1); init < 0 restarts
double inverse_error_func(double x);
double inverse_normal_func(double p);

// What each language function yields; undef is set to whether the result is undefined
// (the returned value is then meaningless).
double erf_value(double x, bool &undef);
double erfc_value(double x, bool &undef);
double norm_value(double x, bool &undef);
double gamma_value(double x, bool &undef);
double lgamma_value(double x, bool &undef);
double igamma_value(double a, double x, bool &undef);
double ibeta_value(double a, double b, double x, bool &undef);
double inverf_value(double x, bool &undef);
double invnorm_value(double p, bool &undef);

}  // namespace specfun
