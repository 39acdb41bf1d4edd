// Entries of the "hpgl" (HP-GL pen plotters) and "pcl5" (HP-GL/2 inside PCL 5) rows of the
// terminal table.
#pragma once

#include <cstdint>
#include <string>

void HPGL_init();
void HPGL_reset();
void HPGL_text();
void HPGL_graphics();
void HPGL_move(unsigned int x, unsigned int y);
void HPGL_vector(unsigned int x, unsigned int y);
void HPGL_linetype(int type);
void HPGL_put_text(unsigned int x, unsigned int y, const char *str);
int HPGL_text_angle(int angle);

void PCL_options();
void PCL_init();
void PCL_reset();
void PCL_text();
void PCL_graphics();
void HPGL2_move(unsigned int x, unsigned int y);
void HPGL2_vector(unsigned int x, unsigned int y);
void HPGL2_point(unsigned int x, unsigned int y, int number);
void HPGL2_linetype(int type);
void HPGL2_put_text(unsigned int x, unsigned int y, const char *str);
int HPGL2_text_angle(int angle);
int HPGL2_justify_text(int mode);

// The base-64 bytes of one number in a "PE" (polyline encoded) instruction.
std::string HPGL2_encode(int64_t n);
