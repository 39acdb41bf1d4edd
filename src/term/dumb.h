// The character-cell terminal "dumb": a page of character cells written as text lines.
#pragma once

extern int dumb_xmax;  // page width in cells
extern int dumb_ymax;  // page height in cells

// Largest page, in cells; both sizes must also be at least 1.
constexpr long long DUMB_MAX_CELLS = 10000000;

void DUMB_options();
void DUMB_init();
void DUMB_reset();
void DUMB_text();
void DUMB_graphics();
void DUMB_move(unsigned int x, unsigned int y);
void DUMB_vector(unsigned int x, unsigned int y);
void DUMB_linetype(int type);
void DUMB_put_text(unsigned int x, unsigned int y, const char *str);
void DUMB_point(unsigned int x, unsigned int y, int number);
void DUMB_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
