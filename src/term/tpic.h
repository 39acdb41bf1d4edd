// Entries of the "tpic" row of the terminal table.
#pragma once

void TPIC_options();
void TPIC_init();
void TPIC_reset();
void TPIC_text();
int TPIC_scale(double x, double y);
void TPIC_graphics();
void TPIC_move(unsigned int x, unsigned int y);
void TPIC_vector(unsigned int x, unsigned int y);
void TPIC_linetype(int type);
void TPIC_put_text(unsigned int x, unsigned int y, const char *str);
int TPIC_text_angle(int angle);
int TPIC_justify_text(int mode);
void TPIC_point(unsigned int x, unsigned int y, int number);
void TPIC_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
