// Entries of the "latex", "emtex" and "eepic" rows of the terminal table, and the LaTeX
// arrow and label helpers that the tpic driver shares.
#pragma once
#include <string>

void LATEX_options();
void LATEX_init();
void LATEX_reset();
void LATEX_text();
int LATEX_scale(double x, double y);
void LATEX_graphics();
void LATEX_move(unsigned int x, unsigned int y);
void LATEX_vector(unsigned int x, unsigned int y);
void LATEX_linetype(int type);
void LATEX_put_text(unsigned int x, unsigned int y, const char *str);
int LATEX_text_angle(int angle);
int LATEX_justify_text(int mode);
void LATEX_point(unsigned int x, unsigned int y, int number);
void LATEX_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);

void EMTEX_init();
void EMTEX_reset();
void EMTEX_text();

void EEPIC_init();
void EEPIC_reset();
void EEPIC_text();
int EEPIC_scale(double x, double y);
void EEPIC_graphics();
void EEPIC_move(unsigned int x, unsigned int y);
void EEPIC_vector(unsigned int x, unsigned int y);
void EEPIC_linetype(int type);
void EEPIC_put_text(unsigned int x, unsigned int y, const char *str);
int EEPIC_text_angle(int angle);
int EEPIC_justify_text(int mode);
void EEPIC_point(unsigned int x, unsigned int y, int number);
void EEPIC_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);

// How best_latex_arrow draws a shaft whose slope LaTeX cannot: with the latex (or emtex)
// rules, the eepic path or the tpic path.
enum { LATEX_ARROW_RULES = 1, LATEX_ARROW_EEPIC = 2, LATEX_ARROW_TPIC = 3 };
void best_latex_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int mode,
                      int head);

// A label as it goes into LaTeX: markup passes unchanged, but what could never be valid
// inside the label's braces and would spoil the rest of the file is neutralised.
std::string latex_label_text(const char *s);
