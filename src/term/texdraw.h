// Entries of the "texdraw" row of the terminal table, and the text filter that the TeX
// drivers of this family (texdraw, pstricks) share.
#pragma once
#include <string>

void TEXDRAW_init();
void TEXDRAW_reset();
void TEXDRAW_text();
int TEXDRAW_scale(double x, double y);
void TEXDRAW_graphics();
void TEXDRAW_move(unsigned int x, unsigned int y);
void TEXDRAW_vector(unsigned int x, unsigned int y);
void TEXDRAW_linetype(int type);
void TEXDRAW_put_text(unsigned int x, unsigned int y, const char *str);
int TEXDRAW_text_angle(int angle);
int TEXDRAW_justify_text(int mode);
void TEXDRAW_point(unsigned int x, unsigned int y, int number);
void TEXDRAW_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);

// A label text as it may stand inside one brace-delimited TeX argument. TeX markup passes
// unchanged; what would break the surrounding command is neutralised: control bytes become
// blanks, "%", "#" and "&" are escaped, "_" and "^" outside math are escaped, a stray "}"
// is escaped, groups and math left open are closed at the end, a trailing lone backslash is
// dropped and invalid UTF-8 bytes become "?".
std::string tex_safe_text(const char *s);

// The code point of the UTF-8 sequence at s and its length in *length, or -1 with *length 1
// for a byte that starts no valid sequence (overlong forms and surrogates included).
long texpic_utf8_decode(const char *s, int *length);

// Truncating size product for the self-scaling drivers of this family, kept in [1, 10^9].
unsigned int texpic_scaled_size(unsigned int base, double factor);
