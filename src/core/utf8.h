// UTF-8 as the drivers and width computations read it: well-formed sequences only.
#pragma once
#include <cstddef>
#include <string>

// The code point of the UTF-8 sequence at s and its length in *length, or -1 with *length 1
// for a byte that starts no valid sequence (overlong forms, surrogates and values beyond
// U+10FFFF included).
long utf8_decode(const char *s, int *length);

// The number of characters in s: a valid sequence counts one, any other byte one.
size_t utf8_length(const char *s);

// The text in ISO Latin-1, one byte per character: characters that Latin-1 holds become
// their byte, other characters and the C1 controls (U+0080 to U+009F) become "?". A byte
// that starts no valid sequence is kept: text already in Latin-1 stays as it was.
std::string utf8_to_latin1(const char *s);
