// The operating-system layer: terminals, directories, running commands, signals and sleep.
// The only place besides the console layer that includes POSIX headers.
#include "shell/platform.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/util.h"

bool platform_stdin_is_tty() { return isatty(STDIN_FILENO) == 1; }

namespace {
void inter(int) { interrupt_pending = 1; }
}  // namespace

void platform_install_interrupt() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = inter;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns so the flag is seen
    sigaction(SIGINT, &sa, nullptr);
}

bool platform_chdir(const std::string &dir) { return chdir(dir.c_str()) == 0; }

std::string platform_program_dir() {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        if (size_t(n) < buf.size()) {
            std::string path(buf.data(), size_t(n));
            size_t slash = path.rfind('/');
            return slash == std::string::npos ? std::string() : path.substr(0, slash);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string platform_getcwd() {
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) return std::string(buf.data());
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
}

bool platform_system(const std::string &cmd, std::string &why) {
    fflush(stdout);
    fflush(outfile);
    errno = 0;
    int st = std::system(cmd.c_str());
    if (st == -1) {
        why = strprintf("(%s)", std::strerror(errno ? errno : ECHILD));
        return false;
    }
    if (WIFEXITED(st)) {
        if (WEXITSTATUS(st) == 0) return true;
        // 127 is the shell's own "command not found"
        why = strprintf("(exit status %d)", WEXITSTATUS(st));
        return false;
    }
    if (WIFSIGNALED(st)) {
        why = strprintf("(killed by signal %d)", WTERMSIG(st));
        return false;
    }
    why = "(unknown status)";
    return false;
}

bool platform_spawn_shell(const std::string &program) {
    fflush(stdout);
    fflush(outfile);
    // Report an unusable program here rather than from the child.
    if (access(program.c_str(), X_OK) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // The shell takes Ctrl-C itself; ours must not abandon the wait.
    struct sigaction ign, old;
    std::memset(&ign, 0, sizeof ign);
    ign.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ign, &old);
    int st;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {}
    sigaction(SIGINT, &old, nullptr);
    return true;
}

void platform_sleep(long seconds) {
    struct timespec req {
        seconds, 0
    }, rem{};
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) {
        if (interrupt_pending) return;
        req = rem;
    }
}
