// What the TeX-family drivers share: label texts made safe for TeX, the self-scaling picture
// sizes, and LaTeX's \line and \vector arrows.
#pragma once
#include <string>

// A label text as it may stand inside one brace-delimited TeX argument. TeX markup passes
// unchanged; what would break the surrounding command is neutralised: control bytes become
// blanks, "%", "#" and "&" are escaped, "_" and "^" outside math are escaped, a stray "}"
// is escaped, groups and math left open are closed at the end, a trailing lone backslash is
// dropped and invalid UTF-8 bytes become "?". Used by texdraw and pstricks.
std::string tex_safe_text(const char *s);

// A label as it goes into LaTeX (latex, emtex, eepic, tpic): markup passes unchanged, but
// what could never be valid inside the label's braces and would spoil the rest of the file
// is neutralised.
std::string latex_label_text(const char *s);

// Writes definitions of \Diamond and \Box from latexsym's font for documents that have not
// loaded latexsym (base LaTeX only has stubs that stop with an error).
void tex_symbol_fallback();

// Truncating size product for texdraw, pstricks and gpic, kept in [1, 10^9].
unsigned int texpic_scaled_size(unsigned int base, double factor);
// Truncating size product for latex and tpic, at most max; 0 when the product is not
// positive, which the renderer reports as a picture without area.
unsigned int tex_scaled_size(double base, double factor, unsigned int max);

// Draws a sloped arrow shaft that \line cannot, in the driver's own way (rules or a path).
using latex_shaft = void (*)(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey);
// An arrow as \line or \vector where LaTeX has the slope, else the driver's shaft with a
// head of the nearest slope LaTeX can draw. The head is a \vector of no length, or, where
// head_length is given (for shafts that would bury that head), one ending at the tip and
// reaching back about head_length units.
void best_latex_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head,
                      latex_shaft draw_shaft, int head_length = 0);
