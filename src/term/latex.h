// Entries of the "latex", "emtex" and "eepic" rows of the terminal table.
#pragma once
#include <string>

// Reads an optional font word and size. LATEX_graphics writes them into the picture, so a change
// shows from the next picture on.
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

// Selects the emTeX branches of the shared LATEX_ functions, so it must run before they draw;
// EMTEX_reset switches back.
void EMTEX_init();
void EMTEX_reset();
void EMTEX_text();

// The eepic functions keep their own pen, line type, text angle and justification, apart from
// those of the latex ones.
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
