// Entries of the "mf" row of the terminal table: a Metafont program in which every picture
// is one character of a font.
#pragma once

void MF_init();
void MF_reset();
void MF_text();
int MF_scale(double x, double y);
void MF_graphics();
void MF_move(unsigned int x, unsigned int y);
void MF_vector(unsigned int x, unsigned int y);
void MF_linetype(int type);
void MF_put_text(unsigned int x, unsigned int y, const char *str);
int MF_text_angle(int angle);
int MF_justify_text(int mode);
void MF_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
