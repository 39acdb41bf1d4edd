// Entries of the "pstricks" row of the terminal table.
#pragma once

void PSTRICKS_init();
void PSTRICKS_reset();
void PSTRICKS_text();
int PSTRICKS_scale(double x, double y);
void PSTRICKS_graphics();
void PSTRICKS_move(unsigned int x, unsigned int y);
void PSTRICKS_vector(unsigned int x, unsigned int y);
void PSTRICKS_linetype(int type);
void PSTRICKS_put_text(unsigned int x, unsigned int y, const char *str);
// This and the justification entry only store their value and return 1; put_text reads both, so
// set them before the text they should affect.
int PSTRICKS_text_angle(int angle);
int PSTRICKS_justify_text(int mode);
void PSTRICKS_point(unsigned int x, unsigned int y, int number);
void PSTRICKS_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
