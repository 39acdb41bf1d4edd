// The terminal record, the table of all drivers, selection and output redirection, and
// the drawing routines shared by drivers.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// One row of the terminal table. Sizes are device units with the origin at the lower left
// and y growing upwards; the picture spans 0..xmax-1 by 0..ymax-1. Renderers call init (once
// per terminal and output), then per picture scale, graphics, the drawing entries and text.
// The table is writable: a driver may change the sizes of its own row (from its options,
// scale, init or graphics), and renderers read them afresh for every picture; nothing else
// writes a row.
struct term_entry {
    const char *name;         // what "set terminal" takes, lower case
    const char *description;  // the line the terminal list shows, options in brackets
    unsigned int xmax, ymax;  // picture size at size 1
    unsigned int v_char;      // distance between lines of text
    unsigned int h_char;      // advance of one character
    unsigned int v_tic;       // length of a tic drawn vertically (on a horizontal axis)
    unsigned int h_tic;       // length of a tic drawn horizontally (on a vertical axis)
    // Parses the option words after the name and records them in term_options, in a form
    // this same entry accepts again (save writes it back). options_null takes none.
    void (*options)();
    // Prepares the device or output once, before the first picture after a change of
    // terminal or output.
    void (*init)();
    // Undoes init: writes the trailer or returns the device to text mode.
    void (*reset)();
    // Ends the current picture: page out, flush, or wait for a key on a screen.
    void (*text)();
    // Offered the size factors before every picture; nonzero means the driver has applied
    // them itself (changing its row's sizes), zero that the renderer scales the row's sizes.
    // null_scale always answers zero.
    int (*scale)(double x, double y);
    // Begins a new picture: page, cleared screen or picture header.
    void (*graphics)();
    void (*move)(unsigned int x, unsigned int y);    // pen up to (x, y)
    void (*vector)(unsigned int x, unsigned int y);  // line from the pen to (x, y)
    // -2 border and tics, -1 axes and grid, 0 and up the curves, wrapped by each driver.
    void (*linetype)(int type);
    // One line of text at (x, y), placed by the last text_angle and justify_text.
    void (*put_text)(unsigned int x, unsigned int y, const char *str);
    // 0 horizontal, 1 read from bottom to top; nonzero if the driver can (null_text_angle
    // cannot, and the renderer then writes vertical texts horizontally).
    int (*text_angle)(int angle);
    // 0 left, 1 centre, 2 right; nonzero if the driver justifies itself, zero that the
    // renderer shifts the text by its width in characters.
    int (*justify_text)(int mode);
    // Point symbol number centred at (x, y); -1 is a single dot. do_point draws them with
    // move and vector.
    void (*point)(unsigned int x, unsigned int y, int number);
    // A line from start to end with a head at the end when head is nonzero; do_arrow
    // draws it with move and vector.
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

// Start-up: standard output becomes a stream that keeps the reason of a failed write.
void term_open_standard_output();
// The file descriptor under outfile (for drivers that must know whether it is a screen).
int term_output_fd();
// Reports (os_error) the first write to the current output that failed since the last
// report, with its file and reason. Called after each picture and each command.
void term_check_output();
// For formats of one picture per file: replaces the whole output file by data, written
// beside it and renamed over it, so that a failed write keeps the picture before (reported
// with os_error). False, and nothing done, when the output is no named plain file.
bool term_replace_output(const std::string &data);
// The end of the program: the terminal's reset, then every buffered byte written and the
// file closed; failures are reported. False when any write of the session failed.
bool term_close_output();

// The test command (cursor already past the keyword).
void test_term();
// Calls the current terminal's reset entry if it was initialised (term 0 excluded), and
// clears term_init. The main loop calls it at exit.
void term_reset();
// The recovery point calls this after an interrupt, so a picture cut short is still ended;
// it does nothing while no picture is open.
void term_end_interrupted_picture();
// True between the start of a picture (term_start_picture) and its end (term_end_picture).
bool term_picture_open();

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
// Where a text of COUNT characters that the terminal cannot justify starts so that it lies
// within a picture WIDTH wide: START moved just enough, or the left edge when it is wider.
long long text_start_within(long long start, long long count, long long width);
void do_point(unsigned int x, unsigned int y, int number);
void line_and_point(unsigned int x, unsigned int y, int number);
void do_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head);
