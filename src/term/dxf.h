// The "dxf" terminal: every picture is one complete drawing exchange file for AutoCAD.
#pragma once

#include <string>

void DXF_init();
void DXF_reset();
void DXF_text();
void DXF_graphics();
void DXF_move(unsigned int x, unsigned int y);
void DXF_vector(unsigned int x, unsigned int y);
void DXF_linetype(int type);
void DXF_put_text(unsigned int x, unsigned int y, const char *str);
int DXF_text_angle(int angle);
int DXF_justify_text(int mode);

// The text as it is written into a DXF string value (7-bit, one line), and the number of
// characters a reader displays for it. Exposed for the tests.
std::string dxf_encode_text(const char *str, long long *chars);
