// Pixel graphics for the PC screen terminals. There is no VGA or VESA screen to switch here:
// a graphics mode is a window of the mode's size on the X display, drawn in the 16 colours
// of the VGA palette; text mode is no window. Built without Xlib, every graphics mode is
// refused. The only module that knows about X.
#pragma once
#include <cstdint>
#include <string>

constexpr int G_TEXT_MODE = 3;  // the 80 x 25 text mode of the video BIOS

// Width and height of the current graphics mode in pixels.
extern int g_xsize, g_ysize;

// Switches to a BIOS or VESA video mode: a graphics mode opens its window (the screen is
// cleared to black) and returns nonzero; mode 3 (or any text mode) closes the window and
// returns 0. An unknown mode, or no display, is refused with 0 and g_refusal() says why.
int g_mode(int mode);
// One line for the user after a refused mode: why, and what to do instead.
const std::string &g_refusal();

// Screen pixel coordinates, row 0 at the top; colour is a palette index 0 to 15. Whatever
// lies outside the screen is clipped away.
void g_line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int colour);
void g_set(int64_t x, int64_t y, int colour);

// The video BIOS services: the current mode (3 while no window is open), and a switch
// without a result.
int video_get_mode();
void video_set_mode(int mode);

constexpr int G_KEY_CTRL_C = 3;
constexpr int G_KEY_LOST = -1;  // the display went away; the window is no more
// Shows the picture and waits for a key pressed in its window: its character code (0 for
// keys without one, such as the arrows). Closing the window counts as a key (0). When *stop
// becomes set (the interrupt flag) the wait ends as Ctrl-C would. Returns at once with 0
// when no window is open.
int g_getkey(const volatile int *stop);
