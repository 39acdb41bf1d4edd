// Entries of the "gpic" row of the terminal table.
#pragma once
#include <string>

void GPIC_options();
void GPIC_init();
void GPIC_reset();
void GPIC_text();
int GPIC_scale(double x, double y);
void GPIC_graphics();
void GPIC_move(unsigned int x, unsigned int y);
void GPIC_vector(unsigned int x, unsigned int y);
void GPIC_linetype(int type);
void GPIC_put_text(unsigned int x, unsigned int y, const char *str);
int GPIC_text_angle(int angle);
int GPIC_justify_text(int mode);
void GPIC_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);

// A label text as it may stand between the double quotes of a pic string: quotes and
// backslashes become troff's glyph names, so the text can neither end the string nor start
// a troff escape; control bytes become blanks; Latin-1 letters are written as groff
// Unicode glyphs and everything else outside ASCII as "?".
std::string gpic_safe_text(const char *s);
