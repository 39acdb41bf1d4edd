#!/usr/bin/env python3
"""Writes reference_values.txt: every built-in function and the complex operators at
typical, tiny, huge, near-zero, near-pole and branch-cut arguments, computed with mpmath at
50 significant digits. reference_test.cpp evaluates each expression and compares.

Run from anywhere:  python3 tests/expr/make_reference_values.py
(needs python3-mpmath). Each line is: class TAB expression TAB real TAB imaginary, with the
classes
  e  elementary and complex functions and operators: each part within 4 ulps
  s  special functions: within 1e-14 relative
  b  Bessel functions: within 1e-14 absolute (relative above 1) below |x| = 50, beyond that
     within 1e-10 of the amplitude sqrt(2/(pi x)) of the large-argument form
  u  no value: the true value is infinite or beyond the plottable limit
"""
import math
import os
import random

import mpmath as mp

mp.mp.dps = 50

LIMIT = 1.7014117331926443e38  # largest plottable real part
DBL_MAX = 1.7976931348623157e308
TINY = mp.mpf(10) ** -500  # the language's zero is +0: cuts are met from the positive side


def num(x):
    """The exact double x as the language reads it."""
    s = repr(float(x))
    return s if s[0] != '-' else '(' + s + ')'


def cnum(re, im):
    return '{%s,%s}' % (repr(float(re)), repr(float(im)))


def mpz(re, im):
    re = mp.mpf(re) if re != 0 else TINY
    im = mp.mpf(im) if im != 0 else TINY
    return mp.mpc(re, im)


lines = []


def stable(f, *args):
    """f at 1000 and at 1300 digits, which must agree: tiny parts of complex arguments make
    the textbook formulas cancel, and only a precision far beyond the exponents hides that."""
    with mp.workdps(1000):
        v1 = mp.mpc(f(*args))
    with mp.workdps(1300):
        v2 = mp.mpc(f(*args))
    for p1, p2 in ((v1.real, v2.real), (v1.imag, v2.imag)):
        assert abs(p1 - p2) <= abs(p2) * mp.mpf(10) ** -40 + mp.mpf(10) ** -400, (f, args)
    return v2


def emit(cls, text, value, underflow_undefined=False):
    """underflow_undefined: igamma and ibeta have no value below the smallest double."""
    value = mp.mpc(value)
    re, im = value.real, value.imag
    if underflow_undefined and abs(re) < mp.mpf(2) ** -1075:
        cls = 'u'
    if cls != 'u' and (not mp.isfinite(re) or not mp.isfinite(im) or abs(re) > LIMIT or
                       abs(im) > DBL_MAX):
        cls = 'u'
    if cls == 'u':
        lines.append('u\t%s\t\t' % text)
    else:
        # Parts below the smallest double are 0 to the program; TINY shifts are below that.
        def part(v):
            return '0' if abs(v) < mp.mpf(10) ** -330 else mp.nstr(v, 25, strip_zeros=False)
        lines.append('%s\t%s\t%s\t%s' % (cls, text, part(re), part(im)))


# ---- elementary functions of a real argument ----
REAL_FUNCS = {
    'sin': mp.sin, 'cos': mp.cos, 'tan': mp.tan, 'asin': mp.asin, 'acos': mp.acos,
    'atan': mp.atan, 'sinh': mp.sinh, 'cosh': mp.cosh, 'tanh': mp.tanh, 'exp': mp.exp,
    'sqrt': lambda x: mp.sqrt(x) if x >= 0 else mp.mpc(0, mp.sqrt(-x)),
    'log': lambda x: mp.log(abs(x)) + (mp.mpc(0, mp.pi) if x < 0 else 0),
    'log10': lambda x: (mp.log(abs(x)) + (mp.mpc(0, mp.pi) if x < 0 else 0)) / mp.log(10),
}
REAL_ARGS = {
    'sin': [0.5, -2.0, 1e-300, 3.141592653589793, 1e22, 1e300, 5e-324],
    'cos': [0.5, -2.0, 1e-300, 1.5707963267948966, 1e22, 1e300],
    'tan': [0.5, -2.0, 1e-300, 1.5707963267948966, 1e22],
    'asin': [0.5, -1.0, 1e-300, 0.9999999999999999, -0.25],
    'acos': [0.5, -1.0, 1e-300, 0.9999999999999999, -0.9999999999999999],
    'atan': [0.5, -2.0, 1e-300, 1e300, -1e16],
    'sinh': [0.5, -2.0, 1e-300, 1e-8, 80.0],
    'cosh': [0.5, -2.0, 1e-300, 80.0],
    'tanh': [0.5, -2.0, 1e-300, 20.0, 400.0],
    'exp': [0.5, -2.0, 1e-300, 80.0, -745.0, -700.0],
    'sqrt': [2.0, 1e-300, 5e-324, -4.0, -1e-300, 1e300],
    'log': [2.0, 1e-300, 5e-324, -1.0, 1.0000000000000002, 0.9999999999999999, 1e300],
    'log10': [2.0, 1e-300, -100.0, 1000.0, 0.5],
}
for name, args in REAL_ARGS.items():
    for x in args:
        emit('e', '%s(%s)' % (name, num(x)), stable(REAL_FUNCS[name], mp.mpf(x)))

# ---- elementary functions of a complex argument, on the principal branches ----
CPLX_FUNCS = {
    'sin': mp.sin, 'cos': mp.cos, 'tan': mp.tan, 'asin': mp.asin, 'acos': mp.acos,
    'atan': mp.atan, 'sinh': mp.sinh, 'cosh': mp.cosh, 'tanh': mp.tanh, 'exp': mp.exp,
    'sqrt': mp.sqrt, 'log': mp.log, 'log10': lambda z: mp.log(z) / mp.log(10),
}
COMMON = [(0.5, -1.0), (0.5, 1.0), (2.0, 1.0), (-3.0, 0.25), (-0.75, -2.5), (1e-20, 1e-20),
          (1e-300, -1e-300), (0.0, 1e-10), (1.0, 1e-8)]
EXTRA = {
    'sin': [(1.0, 700.0), (3.141592653589793, 1.0), (1e22, 0.5), (0.0, -20.0)],
    'cos': [(1.0, -700.0), (1.5707963267948966, 1.0), (0.0, 20.0)],
    'tan': [(1.0, 400.0), (1.0, -400.0), (1.5707963267948966, 1e-300),
            (1.5707963267948966, 1e-8), (0.0, 2.0), (-1.5707963267948966, -1e-8)],
    'asin': [(1e16, 1.0), (-1e16, -1.0), (1e300, 1e300), (2.0, 1e-300), (2.0, -1e-300),
             (-2.0, 1e-300), (1.0, 1e-300), (0.0, 1e300), (1e-20, 1e-300)],
    'acos': [(1e16, 1.0), (-1e16, 1.0), (1e300, -1e300), (2.0, 1e-300), (-2.0, -1e-300),
             (1.0, -1e-300), (0.0, 1e300)],
    'atan': [(0.0, 2.0), (0.0, -2.0), (1e-300, 1.0), (-1e-300, -1.0), (1e300, 1e300),
             (0.6, 0.8), (0.0, 1.0000000000000002), (1e-20, 0.5), (1.0, 1.0)],
    'sinh': [(700.0, 1.0), (1.0, 3.141592653589793), (-20.0, 0.5)],
    'cosh': [(-700.0, 1.0), (1.0, 1.5707963267948966)],
    'tanh': [(400.0, 1.0), (-400.0, 1.0), (0.0, 1.5707963267948966), (1e-300, 1.5707963267948966),
             (20.0, 2.0)],
    'exp': [(709.0, 1.0), (-745.0, 0.5), (1.0, 1e22), (0.0, 3.141592653589793)],
    'sqrt': [(-1e108, 1.0), (-1e110, 1.0), (-4.0, 1e-300), (-4.0, -1e-300), (0.0, -1.0),
             (1e300, 1e300), (5e-324, 5e-324), (-1e-300, 1e-310), (1e16, 1.0)],
    'log': [(1.7e308, 1.7e308), (1e-300, 1e-300), (0.6, 0.8), (-1.0, 1e-300), (-1.0, -1e-300),
            (1.0, 1e-10), (5e-324, 5e-324), (0.8, -0.6000000000000001)],
    'log10': [(1.7e308, 1.7e308), (-100.0, 1e-300), (0.6, 0.8)],
}
for name, f in CPLX_FUNCS.items():
    for re, im in COMMON + EXTRA.get(name, []):
        emit('e', '%s(%s)' % (name, cnum(re, im)), stable(lambda: f(mpz(re, im))))

for z in [(3.0, 4.0), (1e300, 1e300), (-1e-300, 5e-324)]:
    emit('e', 'abs(%s)' % cnum(*z), abs(mp.mpc(*z)))
    emit('e', 'arg(%s)' % cnum(*z), mp.arg(mp.mpc(*z)))

# ---- division and powers ----
DIVS = [((1e-160, 1e-160), (3e-162, 4e-162)), ((1.0, 1.0), (1e200, 1e200)),
        ((1.0, 2.0), (3.0, 4.0)), ((1e300, 1e300), (1e300, -1e300)),
        ((1e-300, 1.0), (1.0, 1e-300)), ((3.0, -7.0), (1e-300, 2e-300)),
        ((1.0, 0.0), (0.0, 1e-310)), ((0.1, 0.2), (0.3, 0.4)),
        ((1.0, 1.0), (1.0000000000000002, 1.0)), ((5.0, 0.0), (1e-300, 1e300)),
        ((1e308, 1e-308), (1e-308, 1e308))]
for a, b in DIVS:
    emit('e', '%s/%s' % (cnum(*a), cnum(*b)), mp.mpc(*a) / mp.mpc(*b))
emit('e', '1/%s' % cnum(0.0, 2.0), 1 / mp.mpc(0, 2))
MULTS = [((1.0 / 3, 0.1), (0.3, 1.0)), ((1e8 + 1, 1e8), (1e8 - 1, -1e8)), ((0.1, 0.7), (0.7, -0.1)),
         ((1e-160, 3e-160), (1e-160, 1e-160)), ((1e150, 1e150), (1e-150, -1e-150)), ((1.0, 2.0), (3.0, 4.0))]
for a, b in MULTS:
    emit('e', '%s*%s' % (cnum(*a), cnum(*b)), mp.mpc(*a) * mp.mpc(*b))


def power(a, b):
    if a == 0:
        return mp.mpf(1) if b == 0 else mp.mpf(0)
    return mp.exp(b * mp.log(a))


POWERS = [
    ('0**0.5', 0, 0.5), ('0.0**2.0', 0, 2), ('0.0**0.0', 0, 0), ('0**{0.5,1}', 0, mp.mpc(0.5, 1)),
    ('2.0**-1074', 2, -1074), ('10.0**-309', 10, -309), ('2**-1074', 2, -1074),
    ('2.0**0.5', 2, 0.5), ('{0,1}**2', mp.mpc(0, 1), 2), ('{0,1}**2.0', mp.mpc(0, 1), 2),
    ('{0,1}**3', mp.mpc(0, 1), 3), ('{1,1}**10', mp.mpc(1, 1), 10),
    ('{1,1}**-10', mp.mpc(1, 1), -10), ('{0.6,0.8}**1000', mp.mpc(0.6, 0.8), 1000),
    ('{3,4}**-3', mp.mpc(3, 4), -3), ('{1e-100,1e-100}**-3', mp.mpc(1e-100, 1e-100), -3),
    ('{1e100,1e100}**-4', mp.mpc(1e100, 1e100), -4), ('{1e-200,1e-200}**2', mp.mpc(1e-200, 1e-200), 2),
    ('{1,2}**{0.5,0.5}', mp.mpc(1, 2), mp.mpc(0.5, 0.5)), ('(-8)**(1.0/3)', -8, mp.mpf(1.0 / 3)),
    ('(-4)**0.5', -4, 0.5), ('(-2)**1.5', -2, 1.5), ('2**{0,1}', 2, mp.mpc(0, 1)),
    ('{3,4}**0.5', mp.mpc(3, 4), 0.5), ('1.0001**{2,3}', mp.mpf(1.0001), mp.mpc(2, 3)),
    ('{-1,0}**0.25', -1, 0.25), ('1.5**200', 1.5, 200), ('0.5**1074', 0.5, 1074),
    ('(-2.0)**-3', -2, -3), ('{2,0}**-1', 2, -1), ('3**-21', 3, -21),
]
for text, a, b in POWERS:
    emit('e', text, stable(lambda: power(mp.mpc(a), mp.mpc(b))))
for text in ['0**-1', '{0,0}**-1', '0.0**-0.5', '0.0**{0,1}', '10.0**400', '1e200**2.0']:
    lines.append('u\t%s\t\t' % text)

# ---- special functions ----
for x in [0.1, 0.5, -1.0, 2.0, 5.0, 1e-300, 1e-160, 1.5e-162, 5e-324, -3.0, 1e-10, 6.0]:
    emit('s', 'erf(%s)' % num(x), mp.erf(mp.mpf(x)))
for x in [0.1, 1.0, 5.0, 6.0, 10.0, 26.0, -3.0, 1e-300, 0.5]:
    emit('s', 'erfc(%s)' % num(x), mp.erfc(mp.mpf(x)))
for x in [0.0, 1.96, -1.0, -8.0, -9.0, -20.0, -37.5, 3.0, -1e-10, 0.1, 8.0]:
    emit('s', 'norm(%s)' % num(x), mp.ncdf(mp.mpf(x)))
for x in [5.0, 0.5, -0.5, -1.00000003, 5.9e-39, 1e-30, 34.5, -2.5, 170.5, -170.5, 1e-300,
          -0.9999999999999999, 2.9999999999999996, 10.1, 1.0 / 3]:
    emit('s', 'gamma(%s)' % num(x), mp.gamma(mp.mpf(x)))
for x in [1e-306, 1e300, -0.5, -2.5, 100.0, 10.0, 0.5, -1.00000003, 3.0, 1e-30, -100.5,
          1.5, 0.75]:
    emit('s', 'lgamma(%s)' % num(x), mp.log(abs(mp.gamma(mp.mpf(x)))))
IGAMMA = [(1, 1), (3, 2), (10, 3), (0.5, 4), (500, 500), (1000, 1000), (1e4, 1.01e4), (100, 80),
          (100, 130), (0.001, 0.5), (20, 5), (50, 80), (30, 39), (40, 45), (5, 10), (1e5, 99000),
          (2.5, 1e-10), (0.5, 1e-300), (200, 120), (1e6, 1e6), (7.5, 7.5), (15, 2),
          (1e8, 1e8), (1e9, 1e9), (1e9, 1e9 + 3e4), (1e9, 1e9 - 1e5), (1e9, 1e9 - 2e5),
          (1e9, 1e9 - 1.1e6), (2e9, 2e9 + 1e5)]


def igamma(a, x):
    # x^a e^-x / Gamma(a+1) (1 + x/(a+1) + x^2/((a+1)(a+2)) + ...), positive terms, summed
    # past their peak near n = x - a.
    term, total, n = mp.mpf(1), mp.mpf(1), 0
    while n < x - a or term > total * mp.mpf(10) ** -45:
        n += 1
        term *= x / (a + n)
        total += term
    return mp.exp(a * mp.log(x) - x - mp.loggamma(a + 1)) * total


for a, x in IGAMMA:
    emit('s', 'igamma(%s,%s)' % (num(a), num(x)), igamma(mp.mpf(a), mp.mpf(x)), True)
IBETA = [(1, 1, 0.3), (3, 5, 0.4), (10, 4, 0.7), (0.5, 0.5, 0.25), (50, 50, 0.5),
         (100, 100, 0.52), (1000, 1000, 0.49), (0.001, 1, 0.001), (5, 1000, 0.004),
         (1000, 5, 0.997), (2, 3e4, 1e-4), (0.5, 200, 0.01), (2.5, 1, 0.3), (20, 30, 0.3),
         (1e4, 1e4, 0.505), (0.1, 0.2, 0.9), (300, 2.5, 0.99), (12, 15, 0.02),
         (1e8, 1e8, 0.5), (1e10, 1e10, 0.5), (3e8, 1e8, 0.75), (1e-320, 1, 0.5)]


def ibeta(a, b, x):
    # x^a (1-x)^b / (a B(a,b)) 2F1(a+b, 1; a+1; x), a series of positive terms, on the side
    # of the mean where it converges fast.
    if x > a / (a + b):
        return 1 - ibeta(b, a, 1 - x)
    term, total, n = mp.mpf(1), mp.mpf(1), 0
    while term > total * mp.mpf(10) ** -45:
        term *= x * (a + b + n) / (a + 1 + n)
        total += term
        n += 1
    return x ** a * (1 - x) ** b / (a * mp.beta(a, b)) * total


for a, b, x in IBETA:
    emit('s', 'ibeta(%s,%s,%s)' % (num(a), num(b), num(x)),
         ibeta(mp.mpf(a), mp.mpf(b), mp.mpf(x)), True)
for x in [0.1, 0.5, -0.3, 0.9, 0.999, 0.99999, 0.999999999999999, 1e-300, 0.9999999999999999,
          0.85, 1e-10]:
    emit('s', 'inverf(%s)' % num(x), mp.erfinv(mp.mpf(x)))


def invnorm(p):
    # In the tail on the logarithm: Phi itself is too small for findroot's absolute test.
    if p > 0.25:
        return -mp.sqrt(2) * mp.erfinv(1 - 2 * p)
    y = mp.findroot(lambda y: mp.log(mp.ncdf(y)) - mp.log(p), -mp.sqrt(-2 * mp.log(p)))
    assert abs(mp.ncdf(y) / p - 1) < mp.mpf(10) ** -40
    return y


for p in [0.975, 0.025, 0.8, 0.3, 1e-5, 1e-10, 1e-12, 1e-20, 1e-300, 0.9999999, 0.5000000001]:
    emit('s', 'invnorm(%s)' % num(p), invnorm(mp.mpf(p)))

# ---- Bessel functions ----
BESSEL_X = [0.5, 1.0, 2.404825557695773, 3.8317059702075125, 5.0, 10.0, 30.0, 49.9,
            0.001, 100.0, 1e5, 1e10, 1e15, 1e22, 1e300]
for x in BESSEL_X:
    X = mp.mpf(x)
    emit('b', 'besj0(%s)' % num(x), mp.besselj(0, X))
    emit('b', 'besj1(%s)' % num(x), mp.besselj(1, X))
    emit('b', 'besj1(%s)' % num(-x), mp.besselj(1, -X))
    emit('b', 'besy0(%s)' % num(x), mp.bessely(0, X))
    emit('b', 'besy1(%s)' % num(x), mp.bessely(1, X))

# ---- random arguments (fixed seed), the same checks over the whole plane ----
rng = random.Random(16)


def rnum(lo, hi, neg=True):
    v = 10 ** rng.uniform(lo, hi)
    return -v if neg and rng.random() < 0.5 else v


WIDE = ('asin', 'acos', 'atan', 'sqrt', 'log', 'log10')
for name, f in CPLX_FUNCS.items():
    for _ in range(25):
        if name in WIDE and rng.random() < 0.4:
            re, im = rnum(-300, 300), rnum(-300, 300)
        else:
            re, im = rnum(-3, 1.3), rnum(-3, 1.3)
        emit('e', '%s(%s)' % (name, cnum(re, im)), stable(lambda: f(mpz(re, im))))
for _ in range(40):
    a = (rnum(-150, 150), rnum(-150, 150))
    b = (rnum(-150, 150), rnum(-150, 150))
    emit('e', '%s/%s' % (cnum(*a), cnum(*b)), mp.mpc(*a) / mp.mpc(*b))
for _ in range(30):
    a = (rnum(-150, 150), rnum(-150, 150))
    b = (rnum(-150, 150), rnum(-150, 150))
    emit('e', '%s*%s' % (cnum(*a), cnum(*b)), mp.mpc(*a) * mp.mpc(*b))
for _ in range(30):
    a = (rnum(-1, 1), rnum(-1, 1))
    n = rng.randint(-60, 60)
    emit('e', '%s**%d' % (cnum(*a), n) if n >= 0 else '%s**(%d)' % (cnum(*a), n),
         stable(lambda: mp.mpc(*a) ** n))
for _ in range(30):
    a = (rnum(-2, 2), rnum(-2, 2))
    b = (rnum(-2, 0.3), rnum(-2, 0.3))
    emit('e', '%s**%s' % (cnum(*a), cnum(*b)), stable(lambda: power(mp.mpc(*a), mp.mpc(*b))))
for _ in range(15):
    x = rnum(-2, 0.7)
    emit('s', 'erf(%s)' % num(x), mp.erf(mp.mpf(x)))
    emit('s', 'erfc(%s)' % num(x), mp.erfc(mp.mpf(x)))
    y = rng.uniform(-38, 8)
    emit('s', 'norm(%s)' % num(y), mp.ncdf(mp.mpf(y)))
    g = rng.uniform(-30, 34)
    emit('s', 'gamma(%s)' % num(g), mp.gamma(mp.mpf(g)))
    emit('s', 'lgamma(%s)' % num(g), mp.log(abs(mp.gamma(mp.mpf(g)))))
    z = rng.uniform(-1, 1)
    emit('s', 'inverf(%s)' % num(z), mp.erfinv(mp.mpf(z)))
    p = 10 ** rng.uniform(-300, -0.01)
    emit('s', 'invnorm(%s)' % num(p), invnorm(mp.mpf(p)))
for _ in range(40):
    a = 10 ** rng.uniform(-2, 5)
    if rng.random() < 0.5:
        x = a * 10 ** rng.uniform(-1, 1)
    else:
        x = max(1e-3, a + rng.gauss(0, 3) * math.sqrt(a))
    emit('s', 'igamma(%s,%s)' % (num(a), num(x)), igamma(mp.mpf(a), mp.mpf(x)), True)
for _ in range(40):
    a, b = 10 ** rng.uniform(-1, 4), 10 ** rng.uniform(-1, 4)
    m = a / (a + b)
    sd = math.sqrt(a * b / ((a + b) ** 2 * (a + b + 1)))
    x = min(max(m + rng.gauss(0, 2.5) * sd, 1e-6), 1 - 1e-6) if rng.random() < 0.7 else rng.random()
    emit('s', 'ibeta(%s,%s,%s)' % (num(a), num(b), num(x)),
         ibeta(mp.mpf(a), mp.mpf(b), mp.mpf(x)), True)
for _ in range(20):
    x = rng.uniform(0, 50) if rng.random() < 0.7 else 10 ** rng.uniform(1.7, 20)
    X = mp.mpf(x)
    emit('b', 'besj0(%s)' % num(x), mp.besselj(0, X))
    emit('b', 'besj1(%s)' % num(x), mp.besselj(1, X))
    emit('b', 'besy0(%s)' % num(x), mp.bessely(0, X))
    emit('b', 'besy1(%s)' % num(x), mp.bessely(1, X))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'reference_values.txt')
with open(out, 'w') as f:
    f.write('# Generated by make_reference_values.py (mpmath %s, 50 digits); do not edit.\n'
            % mp.__version__)
    f.write('\n'.join(lines) + '\n')
print('%d cases written to %s' % (len(lines), out))
