// Entries of the "png", "svg" and "pdf" rows of the terminal table. PNG and PDF are drawn
// through Cairo; SVG is written as text with the same geometry, so that its labels stay text.
// One device unit is a tenth of a pixel (png, svg) or of a point (pdf), counted from the
// middle of the picture's border line, half a unit in from the edge.
#pragma once

void PNG_options();
void PNG_init();
void PNG_reset();
void PNG_text();
int PNG_scale(double x, double y);
void PNG_graphics();

void SVG_options();
void SVG_init();
void SVG_reset();
void SVG_text();
int SVG_scale(double x, double y);
void SVG_graphics();

void PDF_options();
void PDF_init();
void PDF_reset();
void PDF_text();
int PDF_scale(double x, double y);
void PDF_graphics();

// Shared by the three rows.
void CAIRO_move(unsigned int x, unsigned int y);
void CAIRO_vector(unsigned int x, unsigned int y);
void CAIRO_linetype(int type);
void CAIRO_put_text(unsigned int x, unsigned int y, const char *str);
int CAIRO_text_angle(int angle);
int CAIRO_justify_text(int mode);
void CAIRO_point(unsigned int x, unsigned int y, int number);
