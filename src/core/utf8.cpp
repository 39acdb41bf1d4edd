// The one UTF-8 decoder; the second-byte ranges exclude overlong forms and surrogates.
#include "core/utf8.h"

namespace {

// Reads UTF-8 one character at a time from NUL-terminated strings. The decoder returns the code
// point, or -1 with length 1 for a malformed byte, so both loops below it step past bad input and
// resume at the next byte.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

long utf8_decode(const char *str, int *length) {
    const auto *s = reinterpret_cast<const unsigned char *>(str);
    *length = 1;
    unsigned char c = s[0];
    if (c < 0x80) return c;
    int n;
    long cp;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return -1;
    }
    if (s[1] < lo || s[1] > hi) return -1;
    for (int i = 1; i < n; i++) {
        if (!continuation(s[i])) return -1;  // also stops at the terminating NUL
        // Each further byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    *length = n;
    return cp;
}

size_t utf8_length(const char *s) {
    size_t n = 0;
    for (size_t i = 0; s[i] != '\0'; n++) {
        int len;
        utf8_decode(s + i, &len);
        i += static_cast<size_t>(len);
    }
    return n;
}

std::string utf8_to_latin1(const char *s) {
    std::string out;
    for (size_t i = 0; s[i] != '\0';) {
        int len;
        long cp = utf8_decode(s + i, &len);
        // A malformed byte stands for itself: a lone E9 is kept as E9, while a lone 85 falls in
        // the 80 to 9F range and becomes '?'.
        if (cp < 0) cp = static_cast<unsigned char>(s[i]);
        i += static_cast<size_t>(len);
        out += cp > 0xFF || (cp >= 0x80 && cp < 0xA0) ? '?' : static_cast<char>(cp);
    }
    return out;
}
