// UTF-8 as the drivers and width computations read it: well-formed sequences only.
#pragma once
#include <cstddef>

// The code point of the UTF-8 sequence at s and its length in *length, or -1 with *length 1
// for a byte that starts no valid sequence (overlong forms, surrogates and values beyond
// U+10FFFF included).
long utf8_decode(const char *s, int *length);

// The number of characters in s: a valid sequence counts one, any other byte one.
size_t utf8_length(const char *s);
