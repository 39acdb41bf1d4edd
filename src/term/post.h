// Entries of the "postscript" and "pslatex" rows of the terminal table.
#pragma once
#include <string>

void PS_options();
void PS_init();
void PS_reset();
void PS_text();
void PS_graphics();
void PS_move(unsigned int x, unsigned int y);
void PS_vector(unsigned int x, unsigned int y);
void PS_linetype(int type);
void PS_put_text(unsigned int x, unsigned int y, const char *str);
int PS_text_angle(int angle);
int PS_justify_text(int mode);
void PS_point(unsigned int x, unsigned int y, int number);

void PSLATEX_options();
void PSLATEX_init();
void PSLATEX_reset();
void PSLATEX_text();
int PSLATEX_scale(double x, double y);
void PSLATEX_graphics();
void PSLATEX_put_text(unsigned int x, unsigned int y, const char *str);
int PSLATEX_text_angle(int angle);
int PSLATEX_justify_text(int mode);

// Shared with the other PostScript-based drivers:
// writes the body of a PostScript string for any bytes (delimiters and backslash escaped,
// control and non-ASCII bytes as octal), so any text leaves the file balanced and 7-bit clean;
void PS_write_string(const char *s);
// a font name that can break out of neither a name literal, a comment nor a TeX \special.
bool ps_valid_font_name(const std::string &name);
