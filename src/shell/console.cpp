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

namespace {

volatile sig_atomic_t suspend_pending = 0;
volatile sig_atomic_t continued_pending = 0;
struct sigaction old_tstp, old_cont;

void on_tstp(int) { suspend_pending = 1; }
void on_cont(int) { continued_pending = 1; }

void set_mode(const termios &mode) {
    // A signal may interrupt the call; the mode must be set all the same.
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &mode) != 0 && errno == EINTR) {}
}

}  // namespace


console_raw_mode::console_raw_mode() {
    termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    std::memcpy(saved_, &mode, sizeof mode);
    have_saved_ = true;
    enter();
}

console_raw_mode::~console_raw_mode() { leave(); }

void console_raw_mode::enter() {
    if (!have_saved_) return;
    if (!catching_) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_tstp;
        sigaction(SIGTSTP, &sa, &old_tstp);
        sa.sa_handler = on_cont;
        sigaction(SIGCONT, &sa, &old_cont);
        catching_ = true;
    }
    termios mode;
    std::memcpy(&mode, saved_, sizeof mode);
    // ISIG stays on so that Ctrl-C still raises SIGINT for the command level.
    mode.c_lflag &= ~tcflag_t(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // Applied again after a continue, even if we think it is on: whoever had the terminal
    // while we were stopped may have changed it.
    int r;
    while ((r = tcsetattr(STDIN_FILENO, TCSADRAIN, &mode)) != 0 && errno == EINTR) {}
    if (r == 0) active_ = true;
}

void console_raw_mode::leave() {
    if (active_) {
        termios mode;
        std::memcpy(&mode, saved_, sizeof mode);
        set_mode(mode);
        active_ = false;
    }
    if (catching_) {
        sigaction(SIGTSTP, &old_tstp, nullptr);
        sigaction(SIGCONT, &old_cont, nullptr);
        catching_ = false;
    }
}

void console_stop() {
    suspend_pending = 0;
    // The default action stops us inside raise; the continue that follows is ours to ignore
    // (the caller redraws anyway), so it stays blocked until the flag can be cleared.
    struct sigaction dfl, old;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &old);
    sigset_t both, mask;
    sigemptyset(&both);
    sigaddset(&both, SIGCONT);
    sigprocmask(SIG_BLOCK, &both, &mask);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &old, nullptr);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    continued_pending = 0;
}

int console_read_byte(int timeout_ms, const volatile int *stop) {
    // SIGINT stays blocked between the look at the flag and the wait; ppoll lets it in only
    // while it waits, so Ctrl-C can never slip in between and leave us blocked.
    // The same holds for the job-control signals.
    sigset_t sigint, old;
    sigemptyset(&sigint);
    sigaddset(&sigint, SIGINT);
    sigaddset(&sigint, SIGTSTP);
    sigaddset(&sigint, SIGCONT);
    sigprocmask(SIG_BLOCK, &sigint, &old);
    auto pending = [&]() -> int {
        if (stop && *stop) return CONSOLE_INTERRUPTED;
        if (suspend_pending) {
            suspend_pending = 0;
            continued_pending = 0;
            return CONSOLE_SUSPEND;
        }
        if (continued_pending) {
            continued_pending = 0;
            return CONSOLE_CONTINUED;
        }
        return 0;
    };
    if (int why = pending()) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return why;
    }
    timespec limit{timeout_ms / 1000, long(timeout_ms % 1000) * 1000000L};
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = ppoll(&p, 1, timeout_ms < 0 ? nullptr : &limit, &old);
    int err = errno;
    if (r < 0 && err == EINTR) {
        int why = pending();
        sigprocmask(SIG_SETMASK, &old, nullptr);
        return why ? why : CONSOLE_INTERRUPTED;
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);  // a signal that came meanwhile runs here
    if (r < 0) return CONSOLE_EOF;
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
