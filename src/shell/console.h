// The keyboard and screen of an interactive session: the one place that knows about termios.
#pragma once
#include <cstddef>

// Character-at-a-time input without echo while an object lives; the previous mode comes back
// on every way out (return, exception). Does nothing when standard input is not a terminal.
// While the mode is on, job-control stops (SIGTSTP) and continues (SIGCONT) are caught:
// their handlers only set flags, which console_read_byte reports, so the editor can give the
// terminal back before it stops and take it again when it continues.
class console_raw_mode {
public:
    console_raw_mode();
    ~console_raw_mode();
    console_raw_mode(const console_raw_mode &) = delete;
    console_raw_mode &operator=(const console_raw_mode &) = delete;
    bool active() const { return active_; }
    // Gives the terminal its saved mode (and the job-control signals their old handling)
    // back for a while, and takes it again; the mode saved at construction is kept, so a
    // terminal changed behind our back while we were stopped is not taken as the original.
    void leave();
    void enter();

private:
    bool have_saved_ = false;
    bool active_ = false;
    bool catching_ = false;
    // The caller's termios, kept opaque so nobody else sees it.
    alignas(8) unsigned char saved_[128];
};

// Stops the process as the terminal's suspend key would (SIGTSTP with its default action);
// returns once it is continued. Call it with the terminal in its saved mode. Does nothing
// where job control cannot stop us (an orphaned process group).
void console_stop();

constexpr int CONSOLE_EOF = -1;          // end of input, hang-up or a failed read
constexpr int CONSOLE_INTERRUPTED = -2;  // a signal arrived while waiting
constexpr int CONSOLE_TIMEOUT = -3;      // nothing arrived within the time asked for
constexpr int CONSOLE_SUSPEND = -4;      // the suspend key (SIGTSTP) was pressed
constexpr int CONSOLE_CONTINUED = -5;    // we were stopped and continued (SIGCONT)

// Waits for one byte of standard input (0..255). timeout_ms < 0 waits without limit. When
// *stop is set (by a SIGINT handler) the wait ends with CONSOLE_INTERRUPTED; a stop or
// continue caught by console_raw_mode ends it with CONSOLE_SUSPEND or CONSOLE_CONTINUED
// (each reported once). A signal that comes just before the wait begins is not lost.
int console_read_byte(int timeout_ms, const volatile int *stop);

// Writes all bytes to standard error, retrying short writes.
void console_write(const char *s, size_t n);
