// Entries of the "aifm" row of the terminal table (Adobe Illustrator 3 documents).
#pragma once

void AI_options();
void AI_init();
void AI_reset();
void AI_text();
void AI_graphics();
void AI_move(unsigned int x, unsigned int y);
void AI_vector(unsigned int x, unsigned int y);
void AI_linetype(int type);
void AI_put_text(unsigned int x, unsigned int y, const char *str);
int AI_text_angle(int angle);
int AI_justify_text(int mode);
void AI_point(unsigned int x, unsigned int y, int number);
