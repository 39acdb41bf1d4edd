// Entries of the "mif" row of the terminal table (FrameMaker MIF 3.00 files).
#pragma once

void MIF_options();
void MIF_init();
void MIF_reset();
void MIF_text();
void MIF_graphics();
void MIF_move(unsigned int x, unsigned int y);
void MIF_vector(unsigned int x, unsigned int y);
void MIF_linetype(int type);
void MIF_put_text(unsigned int x, unsigned int y, const char *str);
void MIF_point(unsigned int x, unsigned int y, int number);
int MIF_justify_text(int mode);
