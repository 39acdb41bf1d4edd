// Entries for the rows whose driver was left out of this build (png, svg and pdf without
// Cairo). Such a row keeps its name, description and sizes and can be selected, but its
// first picture fails instead of drawing nothing.
#pragma once

void unavailable_options();
void unavailable_init();

// Never reached, because init fails first; they refuse rather than draw nothing. Scale,
// text angle and justification of these rows use the shared null entries.
void unavailable_entry();
void unavailable_entry(unsigned int x, unsigned int y);
void unavailable_entry(int type);
void unavailable_entry(unsigned int x, unsigned int y, const char *str);
void unavailable_entry(unsigned int x, unsigned int y, int number);
void unavailable_entry(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey,
                       int head);
