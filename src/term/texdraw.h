// Entries of the "texdraw" row of the terminal table.
#pragma once
#include <string>

// Declares functions whose signatures match term_entry's function pointers, so that a table row
// can hold them; the pen, line type and justification they share are variables private to
// texdraw.cpp.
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
