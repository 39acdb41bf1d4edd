// The PC screen terminals "vgal" (VGA mode 0x13) and "vesa" (a VESA mode chosen by number):
// each picture is shown on the screen until a key is pressed. They share everything but
// their options, init, graphics and text entries.
#pragma once

void EMXVESA_options();
void EMXVGA_init();
void EMXVESA_init();
void EMXVGA_reset();
void EMXVESA_reset();
void EMXVGA_text();
void EMXVESA_text();
void EMXVGA_graphics();
void EMXVESA_graphics();
void EMXVGA_move(unsigned int x, unsigned int y);
void EMXVGA_vector(unsigned int x, unsigned int y);
void EMXVGA_linetype(int type);
void EMXVGA_put_text(unsigned int x, unsigned int y, const char *str);
int EMXVGA_text_angle(int angle);
