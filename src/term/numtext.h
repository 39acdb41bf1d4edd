// Integers written into driver output without printf: the same bytes as "%d", "%u" and
// "%lld", at a fraction of the cost on the drawing paths that write one per vector.
#pragma once
#include <charconv>
#include <cstdio>

// Writes v at p (room for 21 characters) and returns the end.
template <typename Int>
inline char *put_int(char *p, Int v) {
    return std::to_chars(p, p + 21, v).ptr;
}

// Writes text [b, e) to fp.
inline void put_text(std::FILE *fp, const char *b, const char *e) {
    std::fwrite(b, 1, static_cast<size_t>(e - b), fp);
}

// Writes v as "%g" does (shortest of %e and %f, six significant digits, trailing zeros
// dropped; "inf", "-nan" and the like alike) at p (room for 32 characters); returns the end.
inline char *put_g(char *p, double v) {
    return std::to_chars(p, p + 32, v, std::chars_format::general, 6).ptr;
}
