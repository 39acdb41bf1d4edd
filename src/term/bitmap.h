// The in-memory bitmap that the raster printer drivers draw into, with dashed Bresenham
// lines and three built-in raster fonts. Rows of pixels are grouped in bands of 8: byte x of
// band r holds the pixels (x, 8r) to (x, 8r + 7), lowest row in bit 0, as a print head pass.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

using b_band = std::unique_ptr<unsigned char[]>;

// Band r of plane p is b_p[p * b_psize + r]; each band row holds b_xsize bytes.
extern std::vector<b_band> b_p;
extern unsigned int b_xsize, b_ysize, b_psize, b_planes;
extern unsigned int b_value;                  // bit i is the value written into plane i
extern unsigned int b_currx, b_curry;         // pen position
extern unsigned int b_linemask, b_maskcount;  // 16-step dash mask and the position in it
extern unsigned int b_lastx, b_lasty;         // last pixel seen by b_setmaskpixel
extern unsigned int b_angle;                  // text angle, 0 or 1
extern bool b_rastermode;                     // turn points a quarter turn before storing
extern const uint32_t *b_font;                // 96 glyphs, codes 32 to 127
extern unsigned int b_hchar, b_vchar, b_hbits, b_vbits;
extern const unsigned int b_pattern[9];  // dash masks of line types -2 to 6

// The three fonts: b_vbits words per glyph, bottom row first, bit k = column k from the left.
extern const std::array<uint32_t, 96 * 9> &fnt5x9;
extern const std::array<uint32_t, 96 * 17> &fnt9x17;
extern const std::array<uint32_t, 96 * 25> &fnt13x25;

// Sizes are rounded up to multiples of 8. Fails with "out of memory for bitmap buffer" when
// the canvas cannot be had (or would be absurdly large).
void b_makebitmap(double x, double y, unsigned int planes);
void b_freebitmap();
void b_setpixel(unsigned int x, unsigned int y, unsigned int value);
void b_setmaskpixel(unsigned int x, unsigned int y, unsigned int value);
void b_line(unsigned int x1, unsigned int y1, unsigned int x2, unsigned int y2);
void b_setlinetype(int linetype);
void b_setvalue(unsigned int value);
void b_charsize(unsigned int size);
void b_putc(unsigned int x, unsigned int y, int c, unsigned int angle);

// Terminal entries.
void b_move(unsigned int x, unsigned int y);
void b_vector(unsigned int x, unsigned int y);
void b_put_text(unsigned int x, unsigned int y, const char *str);
// A point symbol drawn solid in the current value; the dash mask and its position stay.
void b_point(unsigned int x, unsigned int y, int number);
int b_text_angle(int angle);

// Reads one pixel of plane p in canvas coordinates (not turned; false outside the canvas).
bool b_getpixel(unsigned int plane, unsigned int x, unsigned int y);
