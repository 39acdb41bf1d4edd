// The keyboard and screen of an interactive session: the one place that knows about termios.
#pragma once
#include <cstddef>

// Whether standard input is a terminal device.
bool console_isatty();

// Character-at-a-time input without echo while an object lives; the previous mode comes back
// on every way out (return, exception). Does nothing when standard input is not a terminal.
class console_raw_mode {
public:
    console_raw_mode();
    ~console_raw_mode();
    console_raw_mode(const console_raw_mode &) = delete;
    console_raw_mode &operator=(const console_raw_mode &) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    alignas(
        8) unsigned char saved_[128];  // the caller's termios, kept opaque so nobody else sees it
};

constexpr int CONSOLE_EOF = -1;          // end of input, hang-up or a failed read
constexpr int CONSOLE_INTERRUPTED = -2;  // a signal arrived while waiting
constexpr int CONSOLE_TIMEOUT = -3;      // nothing arrived within the time asked for

// Waits for one byte of standard input (0..255). timeout_ms < 0 waits without limit. When
// *stop is set (by a SIGINT handler) the wait ends with CONSOLE_INTERRUPTED; a signal that
// comes just before the wait begins is not lost.
int console_read_byte(int timeout_ms, const volatile int *stop);

// Writes all bytes to standard error, retrying short writes.
void console_write(const char *s, size_t n);
