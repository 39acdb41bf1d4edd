// The terminal record, the table of all drivers, selection and output redirection, and
// the drawing routines shared by drivers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// One row of the terminal table. Sizes are device units; y grows upwards. Renderers call
// init (once per terminal and output), then per picture scale, graphics, the drawing
// entries and text.
struct term_entry {
    const char *name;
    const char *description;
    unsigned int xmax, ymax, v_char, h_char, v_tic, h_tic;
    void (*options)();
    void (*init)();
    void (*reset)();
    void (*text)();
    int (*scale)(double x, double y);
    void (*graphics)();
    void (*move)(unsigned int x, unsigned int y);
    void (*vector)(unsigned int x, unsigned int y);
    void (*linetype)(int type);
    void (*put_text)(unsigned int x, unsigned int y, const char *str);
    int (*text_angle)(int angle);
    int (*justify_text)(int mode);
    void (*point)(unsigned int x, unsigned int y, int number);
    void (*arrow)(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
};

// The thirty classic rows, then png, svg and pdf.
constexpr int TERM_COUNT = 33;
constexpr int TERM_OPTIONS_LIMIT = 1024;

extern term_entry term_tbl[TERM_COUNT];
extern int term;                  // index of the current row
extern bool term_init;            // current terminal's init has run for the current output
extern std::string term_options;  // current options, in the form "set terminal NAME" accepts
extern std::string outstr;        // "STDOUT", or the output file name between single quotes

// The row of the current terminal: the one way renderers and drivers reach it.
inline term_entry &current_term() { return term_tbl[term]; }

// Selection. change_term returns the row, -1 for no match, -2 for an ambiguous prefix.
int change_term(const char *name, int length);
int set_term(int t);
void init_terminal();
void list_terms();

// "set terminal" and "set output", entered with the cursor just past the keyword.
void set_terminal_cmd();
void set_output_cmd();
// For drivers that write binary data, called from their init.
void reopen_binary();

// The test command (cursor already past the keyword).
void test_term();
// Calls the current terminal's reset entry if it was initialised (term 0 excluded), and
// clears term_init. The main loop calls it at exit.
void term_reset();
// The recovery point calls this after an interrupt, so a picture cut short is still ended.
void term_end_interrupted_picture();

// The picture contract, the one way every picture starts: init if needed (once per terminal
// and output), clear screen_ok and offer the size factors (xsize, ysize) to scale. Returns
// scale's result (nonzero: the driver scaled its own size) and the picture's size in device
// units. term_start_picture then begins the picture with graphics.
int term_prepare_picture(unsigned int *width, unsigned int *height);
int term_start_picture();
// Ends the picture: text, then flush outfile. Also what a renderer calls before it
// reports an error in the middle of a picture.
void term_end_picture();

// Device coordinates computed in wide arithmetic are clamped into [0, DEVICE_MAX] before
// they are passed to a driver: well inside the unsigned range, so that a driver's sums and
// differences of coordinates cannot wrap. The one clamp of every renderer.
constexpr int64_t DEVICE_MAX = int64_t{1} << 30;
unsigned int device_coord(int64_t v);
unsigned int device_coord(double v);

// Shared entries.
void options_null();
void UNKNOWN_null();
void UNKNOWN_null(unsigned int x, unsigned int y);
void UNKNOWN_null(int type);
void UNKNOWN_null(unsigned int x, unsigned int y, const char *str);
void UNKNOWN_null(unsigned int x, unsigned int y, int number);
void UNKNOWN_null(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
int null_scale(double x, double y);
int null_text_angle(int angle);
int null_justify_text(int mode);
void do_point(unsigned int x, unsigned int y, int number);
void line_and_point(unsigned int x, unsigned int y, int number);
void do_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
