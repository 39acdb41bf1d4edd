// Console access for the line editor: termios mode switching and raw byte reads.
#include "shell/console.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

static_assert(sizeof(termios) <= 128, "termios does not fit the saved-mode buffer");

bool console_isatty() { return isatty(STDIN_FILENO) == 1; }

console_raw_mode::console_raw_mode() {
    termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    std::memcpy(saved_, &mode, sizeof mode);
    // ISIG stays on so that Ctrl-C still raises SIGINT for the command level.
    mode.c_lflag &= ~tcflag_t(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &mode) == 0) active_ = true;
}

console_raw_mode::~console_raw_mode() {
    if (!active_) return;
    termios mode;
    std::memcpy(&mode, saved_, sizeof mode);
    // A signal may interrupt the call; the mode must come back all the same.
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &mode) != 0 && errno == EINTR) {}
}

int console_read_byte(int timeout_ms, const volatile int *stop) {
    // SIGINT stays blocked between the look at the flag and the wait; ppoll lets it in only
    // while it waits, so Ctrl-C can never slip in between and leave us blocked.
    sigset_t sigint, old;
    sigemptyset(&sigint);
    sigaddset(&sigint, SIGINT);
    sigprocmask(SIG_BLOCK, &sigint, &old);
    if (stop && *stop) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return CONSOLE_INTERRUPTED;
    }
    timespec limit{timeout_ms / 1000, long(timeout_ms % 1000) * 1000000L};
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
    int err = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);  // a SIGINT that came meanwhile runs here
    if (r < 0) return err == EINTR ? CONSOLE_INTERRUPTED : CONSOLE_EOF;
    if (r == 0) return CONSOLE_TIMEOUT;
    unsigned char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) return CONSOLE_INTERRUPTED;
    if (n < 0 && errno == EAGAIN) return CONSOLE_TIMEOUT;
    return CONSOLE_EOF;
}

void console_write(const char *s, size_t n) {
    while (n > 0) {
        ssize_t w = write(STDERR_FILENO, s, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere left to report a broken screen
        }
        s += w;
        n -= size_t(w);
    }
}
