// The built-in elementary functions over complex arguments, and the Bessel functions of
// orders 0 and 1 by rational approximation.
#include "expr/standard.h"

#include <cmath>
#include <cstddef>

#include "core/settings.h"
#include "expr/internal.h"

namespace {

constexpr double PI_4 = 0.7853981633974483;
constexpr double PI3_4 = 2.356194490192345;
constexpr double TWO_PI = 0.6366197723675814;  // 2/pi

// Rational approximations, lowest power first.
constexpr double pjzero[] = {
    4.933787251794133e+20,   -1.1791576291076104e+20, 6.382059341072356e+18,
    -1.3676203530881715e+17, 1434354939140346.0,      -8085222034853.794,
    25071582855.36882,       -40504123.71833133,      26857.86856980015};
constexpr double qjzero[] = {4.933787251794133e+20, 5.428918384092285e+18, 3.024635616709463e+16,
                             112775673967979.84,    312304311494.12134,    669998767.298224,
                             1114636.0984629854,    1363.0636523289706,    1.0};
constexpr double ppzero[] = {22779.090197304686, 41345.38663958076,  21170.523380864943,
                             3480.648644324927,  153.76201909008356, 0.8896154842421046};
constexpr double qpzero[] = {22779.090197304686, 41370.41249551042,  21215.350561880117,
                             3502.8735138235606, 157.11159858080893, 1.0};
constexpr double pqzero[] = {-89.22660020080009,  -185.91953644342993, -111.83429920482737,
                             -22.300261666214197, -1.244102674583564,  -0.008803330304868075};
constexpr double qqzero[] = {5710.502412851206,  11951.131543434614, 7264.278016921102,
                             1488.7231232283757, 90.59376959499312,  1.0};
constexpr double pyzero[] = {-2.7502866786291094e+19, 6.587473275719553e+19, -5.247065581112766e+18,
                             1.375624316399344e+17,   -1648605817185729.5,   10255208596863.943,
                             -34363712229.790405,     59152134.6568689,      -41370.35497933149};
constexpr double qyzero[] = {3.726458838986167e+20, 4.19241704341084e+18, 2.392883043499782e+16,
                             91620380340751.86,     261306575504.10812,   579512264.070073,
                             1001702.6412889062,    1282.452772478994,    1.0};
constexpr double pjone[] = {5.81199354001606e+20,   -6.672106568924915e+19, 2.3164335806340024e+18,
                            -3.588817569910106e+16, 290879526383477.56,     -1322983480332.1265,
                            3413234182.3017006,     -4695753.530642996,     2701.1227108923235};
constexpr double qjone[] = {1.162398708003212e+21, 1.1857707121903213e+19, 6.0920613989175224e+16,
                            208166122130760.75,    524371026216.76495,     1013863514.358674,
                            1501793.5949985855,    1606.9315734814877,     1.0};
constexpr double ppone[] = {35224.66491336798,  62758.84524716128,  31353.963110915956,
                            4985.4832060594335, 211.15291828539623, 1.2571716929145342};
constexpr double qpone[] = {35224.66491336798, 62694.34695935605,  31240.406381904104,
                            4930.396490181089, 203.07751891347593, 1.0};
constexpr double pqone[] = {351.17519143035526, 721.0391804904475, 425.98730116544425,
                            83.18989576738508,  4.568171629551227, 0.03532840052740124};
constexpr double qqone[] = {7491.737417180912,  15414.177339265098, 9152.231701516992,
                            1811.1867005523513, 103.81875854621337, 1.0};
constexpr double pyone[] = {-2.9238219615329624e+19, 7.74852068218684e+18, -3.441048063084113e+17,
                            5915160760490071.0,      -48633169425671.75,   204969667374.56622,
                            -428947196.88552487,     355692.4009830526};
constexpr double qyone[] = {1.4913115113029206e+20, 1.8186628417061353e+18, 1.1316393826988846e+16,
                            47551735888881.375,     150022169915.6709,      371666079.86219305,
                            726914.7307198885,      1072.6961437789255,     1.0};

template <size_t N>
double poly(const double (&c)[N], double t) {
    double s = c[N - 1];
    for (size_t i = N - 1; i-- > 0;) s = s * t + c[i];
    return s;
}

template <size_t N, size_t M>
double rational(const double (&p)[N], const double (&q)[M], double t) {
    return poly(p, t) / poly(q, t);
}

double jzero(double x) { return rational(pjzero, qjzero, x * x); }
double yzero(double x) { return rational(pyzero, qyzero, x * x); }
double jone(double x) { return rational(pjone, qjone, x * x); }
double yone(double x) { return rational(pyone, qyone, x * x); }
double pzero(double x) { return rational(ppzero, qpzero, (8.0 / x) * (8.0 / x)); }
double qzero(double x) { return rational(pqzero, qqzero, (8.0 / x) * (8.0 / x)); }
double pone(double x) { return rational(ppone, qpone, (8.0 / x) * (8.0 / x)); }
double qone(double x) { return rational(pqone, qqone, (8.0 / x) * (8.0 / x)); }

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

double modulus(double x, double y) { return y == 0.0 ? std::fabs(x) : std::hypot(x, y); }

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

// alpha and beta of the complex inverse sine and cosine, kept inside their exact ranges
// (alpha >= 1, |beta| <= 1) which rounding could otherwise leave by one unit.
void inverse_parts(double x, double y, double *alpha, double *beta) {
    double a = std::hypot(x + 1.0, y) / 2.0;
    double b = std::hypot(x - 1.0, y) / 2.0;
    *alpha = a + b < 1.0 ? 1.0 : a + b;
    double be = a - b;
    *beta = be > 1.0 ? 1.0 : be < -1.0 ? -1.0 : be;
}

double acosh_part(double alpha) { return std::log(alpha + std::sqrt(alpha * alpha - 1.0)); }

}  // namespace

double rj0(double x) {
    x = std::fabs(x);
    if (x < 8.0) return jzero(x);
    return std::sqrt(TWO_PI / x) *
           (pzero(x) * std::cos(x - PI_4) - 8.0 / x * qzero(x) * std::sin(x - PI_4));
}

double ry0(double x) {
    if (x < 8.0) return yzero(x) + TWO_PI * rj0(x) * std::log(x);
    return std::sqrt(TWO_PI / x) *
           (pzero(x) * std::sin(x - PI_4) + 8.0 / x * qzero(x) * std::cos(x - PI_4));
}

double rj1(double x) {
    double a = std::fabs(x);
    if (a < 8.0) return x * jone(a);
    double v = std::sqrt(TWO_PI / a) *
               (pone(a) * std::cos(a - PI3_4) - 8.0 / a * qone(a) * std::sin(a - PI3_4));
    return x < 0.0 ? -v : v;
}

double ry1(double x) {
    if (x < 8.0) return x * yone(x) + TWO_PI * (rj1(x) * std::log(x) - 1.0 / x);
    return std::sqrt(TWO_PI / x) *
           (pone(x) * std::sin(x - PI3_4) + 8.0 / x * qone(x) * std::cos(x - PI3_4));
}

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

// With a real argument the hyperbolic factors are exactly 1 and 0: the real library
// function gives the same value at a quarter of the cost.
// The commonest functions replace their argument on the stack in place.
int f_sin(argument *) {
    num_value *a = top_value();
    double x = re_of(a), y = im_of(a);
    if (y == 0.0)
        set_complex(a, std::sin(x), 0.0);
    else
        set_complex(a, std::sin(x) * std::cosh(y), std::cos(x) * std::sinh(y));
    return 1;
}

int f_cos(argument *) {
    num_value *a = top_value();
    double x = re_of(a), y = im_of(a);
    if (y == 0.0)
        set_complex(a, std::cos(x), 0.0);
    else
        set_complex(a, std::cos(x) * std::cosh(y), -std::sin(x) * std::sinh(y));
    return 1;
}

int f_tan(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0) {
        push_complex(std::tan(x), 0.0);
        return 1;
    }
    double d = std::cos(2 * x) + std::cosh(2 * y);
    if (d == 0.0) {
        undefined = true;
        push(&a);
    } else {
        push_complex(std::sin(2 * x) / d, std::sinh(2 * y) / d);
    }
    return 1;
}

namespace {

// asin and acos share their domain rule and their complex parts; only the real function
// applied differs.
int inverse_sine_or_cosine(double (*fn)(double)) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0) {
        if (std::fabs(x) > 1.0)
            push_undefined_zero();
        else
            push_complex(fn(x), 0.0);
        return 1;
    }
    double alpha, beta;
    inverse_parts(x, y, &alpha, &beta);
    push_complex(fn(beta), acosh_part(alpha));
    return 1;
}

}  // namespace

int f_asin(argument *) {
    return inverse_sine_or_cosine([](double v) { return std::asin(v); });
}

int f_acos(argument *) {
    return inverse_sine_or_cosine([](double v) { return std::acos(v); });
}

int f_atan(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0) {
        push_complex(std::atan(x), 0.0);
        return 1;
    }
    if (x == 0.0 && std::fabs(y) == 1.0) {
        push_undefined_zero();
        return 1;
    }
    double xp = x < 0.0 ? -x : x, yp = x < 0.0 ? -y : y;
    double den = 1.0 - xp * xp - yp * yp;
    // On the unit circle the quotient is infinite and its arc tangent pi/2; dividing by
    // zero there would raise the flag that marks a library error.
    double w = den == 0.0 ? PI_VALUE / 2 : std::atan(2 * xp / den);
    if (w < 0.0) w += PI_VALUE;
    double v = std::log((xp * xp + (yp + 1) * (yp + 1)) / (xp * xp + (yp - 1) * (yp - 1))) / 4;
    if (x < 0.0)
        push_complex(-w / 2, -v);
    else
        push_complex(w / 2, v);
    return 1;
}

int f_sinh(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0)
        push_complex(std::sinh(x), 0.0);
    else
        push_complex(std::sinh(x) * std::cos(y), std::cosh(x) * std::sin(y));
    return 1;
}

int f_cosh(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0)
        push_complex(std::cosh(x), 0.0);
    else
        push_complex(std::cosh(x) * std::cos(y), std::sinh(x) * std::sin(y));
    return 1;
}

int f_tanh(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    if (y == 0.0) {
        push_complex(std::tanh(x), 0.0);
    } else if (std::fabs(x) > 20.0) {
        // cosh 2x would overflow far before the quotient leaves (-1, 1); there the real
        // part is +-1 to double precision and the imaginary part 2 sin 2y e^(-2|x|).
        push_complex(std::copysign(1.0, x), 2.0 * std::sin(2 * y) * std::exp(-2 * std::fabs(x)));
    } else {
        double d = std::cosh(2 * x) + std::cos(2 * y);
        push_complex(std::sinh(2 * x) / d, std::sin(2 * y) / d);
    }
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
        push_complex(modulus(a.re, a.im), 0.0);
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
        return 1;
    }
    double m = std::sqrt(std::hypot(x, y));
    double theta = angle(&a);
    if (theta < 0.0) theta += 2 * PI_VALUE;
    theta /= 2;
    push_complex(m * std::cos(theta), m * std::sin(theta));
    return 1;
}

int f_exp(argument *) {
    num_value *a = top_value();
    double x = re_of(a), y = im_of(a);
    double e = std::exp(x);
    if (y == 0.0)
        set_complex(a, e, 0.0);
    else
        set_complex(a, e * std::cos(y), e * std::sin(y));
    return 1;
}

int f_log(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    push_complex(std::log(modulus(x, y)), angle(&a));
    return 1;
}

// log10 of the modulus rather than ln/ln 10, so exact powers of ten give whole numbers.
int f_log10(argument *) {
    num_value a = arg1();
    double x = re_of(&a), y = im_of(&a);
    push_complex(std::log10(modulus(x, y)), angle(&a) / 2.302585092994046);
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
