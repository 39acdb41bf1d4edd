// The built-in elementary functions over complex arguments, on the principal branches of
// the C library's complex functions, and the Bessel functions of orders 0 and 1.
#include "expr/standard.h"

#include <cmath>
#include <complex>

#include "core/settings.h"
#include "expr/internal.h"

namespace {

using cplx = std::complex<double>;

// Every handler takes one argument and leaves one result.
num_value arg1() {
    num_value a;
    pop(&a);
    return a;
}

void push_undefined_zero() {
    undefined = true;
    push_complex(0.0, 0.0);
}

// The real part of a Bessel argument, refused when it is not real.
double bessel_arg() {
    num_value a = arg1();
    if (std::fabs(imag(&a)) > zero)
        int_error("can only do bessel functions of reals", WITHOUT_CARET);
    return real(&a);
}

int round_to_int(double d) {
    int32_t i;
    if (checked_int(d, &i))
        push_int(i);
    else {
        undefined = true;
        push_int(0);
    }
    return 1;
}

// The argument as a library complex number. The language has one zero, so a zero part is
// taken as +0 whatever sign it picked up on the way (-{0,2}): on a branch cut the library
// then gives the value continuous with the side of positive parts, atan({0,2}) =
// pi/2 + 0.549i as atan({1e-300,2}).
cplx cplx_arg(const num_value *a) { return cplx(re_of(a) + 0.0, im_of(a) + 0.0); }

// A complex library result; one that is not finite has no value.
void push_cplx(cplx r) {
    if (!std::isfinite(r.real()) || !std::isfinite(r.imag())) {
        undefined = true;
        push_complex(0.0, 0.0);
    } else {
        push_complex(r.real(), r.imag());
    }
}

}  // namespace

// The C library's Bessel functions keep full accuracy up to the largest arguments: their
// large-argument forms take sin and cos of the argument itself, reduced exactly.
double rj0(double x) { return ::j0(x); }
double ry0(double x) { return ::y0(x); }
double rj1(double x) { return ::j1(x); }
double ry1(double x) { return ::y1(x); }

int f_real(argument *) {
    num_value a = arg1();
    push_complex(real(&a), 0.0);
    return 1;
}

int f_imag(argument *) {
    num_value a = arg1();
    push_complex(imag(&a), 0.0);
    return 1;
}

int f_arg(argument *) {
    num_value a = arg1();
    push_complex(angle(&a), 0.0);
    return 1;
}

int f_conjg(argument *) {
    num_value a = arg1();
    push_complex(real(&a), -imag(&a));
    return 1;
}

// A real argument takes the real library function: the same value at a fraction of the
// cost. The commonest functions replace their argument on the stack in place.
int f_sin(argument *) {
    num_value *a = top_value();
    double x = re_of(a), y = im_of(a);
    if (y == 0.0) {
        set_complex(a, std::sin(x), 0.0);
        return 1;
    }
    cplx z = cplx_arg(a);
    --s_p;
    push_cplx(std::sin(z));
    return 1;
}

int f_cos(argument *) {
    num_value *a = top_value();
    double x = re_of(a), y = im_of(a);
    if (y == 0.0) {
        set_complex(a, std::cos(x), 0.0);
        return 1;
    }
    cplx z = cplx_arg(a);
    --s_p;
    push_cplx(std::cos(z));
    return 1;
}

int f_tan(argument *) {
    num_value a = arg1();
    if (im_of(&a) == 0.0)
        push_complex(std::tan(re_of(&a)), 0.0);
    else
        push_cplx(std::tan(cplx_arg(&a)));
    return 1;
}

// A real argument outside [-1, 1] has no real inverse sine or cosine: undefined.
int f_asin(argument *) {
    num_value a = arg1();
    double x = re_of(&a);
    if (im_of(&a) != 0.0)
        push_cplx(std::asin(cplx_arg(&a)));
    else if (std::fabs(x) > 1.0)
        push_undefined_zero();
    else
        push_complex(std::asin(x), 0.0);
    return 1;
}

int f_acos(argument *) {
    num_value a = arg1();
    double x = re_of(&a);
    if (im_of(&a) != 0.0)
        push_cplx(std::acos(cplx_arg(&a)));
    else if (std::fabs(x) > 1.0)
        push_undefined_zero();
    else
        push_complex(std::acos(x), 0.0);
    return 1;
}

// +-i are the poles of the inverse tangent.
int f_atan(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0)
        push_complex(std::atan(x), 0.0);
    else if (x == 0.0 && std::fabs(y) == 1.0)
        push_undefined_zero();
    else
        push_cplx(std::atan(cplx_arg(&a)));
    return 1;
}

int f_sinh(argument *) {
    num_value a = arg1();
    if (im_of(&a) == 0.0)
        push_complex(std::sinh(re_of(&a)), 0.0);
    else
        push_cplx(std::sinh(cplx_arg(&a)));
    return 1;
}

int f_cosh(argument *) {
    num_value a = arg1();
    if (im_of(&a) == 0.0)
        push_complex(std::cosh(re_of(&a)), 0.0);
    else
        push_cplx(std::cosh(cplx_arg(&a)));
    return 1;
}

int f_tanh(argument *) {
    num_value a = arg1();
    if (im_of(&a) == 0.0)
        push_complex(std::tanh(re_of(&a)), 0.0);
    else
        push_cplx(std::tanh(cplx_arg(&a)));
    return 1;
}

int f_int(argument *) {
    num_value a = arg1();
    return round_to_int(real(&a));
}

int f_floor(argument *) {
    num_value a = arg1();
    return round_to_int(std::floor(real(&a)));
}

int f_ceil(argument *) {
    num_value a = arg1();
    return round_to_int(std::ceil(real(&a)));
}

int f_abs(argument *) {
    num_value a = arg1();
    if (a.kind == NUM_INT) {
        uint32_t u = static_cast<uint32_t>(a.ival);
        push_int(static_cast<int32_t>(a.ival < 0 ? 0u - u : u));
    } else {
        push_complex(std::hypot(a.re, a.im), 0.0);
    }
    return 1;
}

int f_sgn(argument *) {
    num_value a = arg1();
    if (a.kind == NUM_INT)
        push_int(a.ival > 0 ? 1 : a.ival < 0 ? -1 : 0);
    else
        push_int(a.re > 0.0 ? 1 : a.re < 0.0 ? -1 : 0);
    return 1;
}

int f_sqrt(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0) {
        double m = std::sqrt(std::fabs(x));
        push_complex(x < 0.0 ? 0.0 : m, x < 0.0 ? m : 0.0);
    } else {
        push_cplx(std::sqrt(cplx_arg(&a)));
    }
    return 1;
}

int f_exp(argument *) {
    num_value *a = top_value();
    double x = re_of(a), y = im_of(a);
    if (y == 0.0) {
        set_complex(a, std::exp(x), 0.0);
        return 1;
    }
    cplx z = cplx_arg(a);
    --s_p;
    push_cplx(std::exp(z));
    return 1;
}

// log(0) is the library's pole error, which makes the evaluation undefined.
int f_log(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0)
        push_complex(std::log(std::fabs(x)), angle(&a));
    else
        push_cplx(std::log(cplx_arg(&a)));
    return 1;
}

constexpr double LN10 = 2.302585092994046;

// log10 of a real modulus directly, so exact powers of ten give whole numbers.
int f_log10(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0) {
        push_complex(std::log10(std::fabs(x)), angle(&a) / LN10);
    } else {
        cplx l = std::log(cplx_arg(&a));
        push_cplx(cplx(l.real() / LN10, l.imag() / LN10));
    }
    return 1;
}

int f_besj0(argument *) {
    push_complex(rj0(bessel_arg()), 0.0);
    return 1;
}

int f_besj1(argument *) {
    push_complex(rj1(bessel_arg()), 0.0);
    return 1;
}

int f_besy0(argument *) {
    double x = bessel_arg();
    if (x > 0.0)
        push_complex(ry0(x), 0.0);
    else
        push_undefined_zero();
    return 1;
}

int f_besy1(argument *) {
    double x = bessel_arg();
    if (x > 0.0)
        push_complex(ry1(x), 0.0);
    else
        push_undefined_zero();
    return 1;
}
