// Numbers written into driver output without printf: the same bytes as printf's "%d", "%u",
// "%lld", "%g" and "%.<n>f", at a fraction of the cost on the drawing paths, which write a
// line or two per vector.
#pragma once
#include <charconv>
#include <cmath>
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

// Writes v as "%.<prec>f" does at p, with room for 64 characters; where that is too little
// (or for infinities and NaNs), snprintf writes it instead. Returns the end.
inline char *put_fixed(char *p, double v, int prec) {
    auto r = std::to_chars(p, p + 64, v, std::chars_format::fixed, prec);
    if (r.ec == std::errc() && std::isfinite(v)) return r.ptr;
    int n = std::snprintf(p, 64, "%.*f", prec, v);
    return p + (n < 0 ? 0 : n > 63 ? 63 : n);
}

// One short output line built in place: literal pieces and numbers, then written at once.
// The pieces of one line must stay well under its 256 bytes.
class out_line {
public:
    out_line &text(const char *s) {
        while (*s && e_ < buf_ + TEXT_ROOM) *e_++ = *s++;
        return *this;
    }
    out_line &ch(char c) {
        if (e_ < buf_ + TEXT_ROOM) *e_++ = c;
        return *this;
    }
    template <typename Int>
    out_line &num(Int v) {
        if (e_ < buf_ + TEXT_ROOM) e_ = put_int(e_, v);
        return *this;
    }
    out_line &fixed(double v, int prec) {
        if (e_ < buf_ + TEXT_ROOM) e_ = put_fixed(e_, v, prec);
        return *this;
    }
    // Left-justified in a field of width characters, as "%-<width>.<prec>f".
    out_line &fixed_left(double v, int prec, int width) {
        if (e_ >= buf_ + TEXT_ROOM) return *this;
        char *start = e_;
        e_ = put_fixed(e_, v, prec);
        while (e_ - start < width && e_ < buf_ + TEXT_ROOM) *e_++ = ' ';
        return *this;
    }
    void write(std::FILE *fp) const { put_text(fp, buf_, e_); }

private:
    static constexpr int TEXT_ROOM = 256 - 72;  // a number may take 72 bytes past the check
    char buf_[256];
    char *e_ = buf_;
};
