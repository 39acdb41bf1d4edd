// The real binary at a pseudo-terminal, for the tests that need a terminal: the test plays
// the keyboard and reads the screen.
#pragma once
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct pty_options {
    std::vector<std::string> args;
    // Run the program as a job of a minimal job-control shell: the program gets a process
    // group of its own in the terminal's foreground, so the suspend key really stops it.
    // The shell writes "[job PID]" when it starts it and "[stopped]" when it stops; a line
    // typed then continues the job in the foreground, like "fg".
    bool job_shell = false;
    // History file; empty keeps none. HOME is always the session's directory, never the
    // real home; with home_history the default ~/.trelvix_history there is used.
    std::string history;
    bool home_history = false;
};

class pty_session {
public:
    explicit pty_session(const std::string &dir, const pty_options &opt = {}) {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            // No init file, no terminal announcement, no help file lookups from the caller.
            unsetenv("TRELVIX");
            setenv("TVXTERM", "", 1);
            setenv("HOME", dir.c_str(), 1);
            if (opt.home_history)
                unsetenv("TVXHISTORY");
            else
                setenv("TVXHISTORY", opt.history.c_str(), 1);
            // As under nohup: a hang-up then shows as a failed read instead of killing us.
            signal(SIGHUP, SIG_IGN);
            if (opt.job_shell) run_job_shell(opt.args);
            exec_program(opt.args);
        }
        if (pid_ > 0) slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~pty_session() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    bool started() const { return pid_ > 0 && slave_ >= 0; }

    void send(const std::string &bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ASSERT_GT(n, 0);
            done += size_t(n);
        }
    }

    // Reads until the text has appeared after the last match; false after twenty seconds
    // (generous: a loaded machine under the sanitizers can be slow to answer). skipped, when
    // given, receives what came between the last match and this one.
    bool expect(const std::string &text, std::string *skipped = nullptr) {
        using namespace std::chrono_literals;
        auto deadline = std::chrono::steady_clock::now() + 20s;
        for (;;) {
            size_t at = seen_.find(text, mark_);
            if (at != std::string::npos) {
                if (skipped) *skipped = seen_.substr(mark_, at - mark_);
                mark_ = at + text.size();
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) return false;
            seen_.append(buf, size_t(n));
        }
    }
    const std::string &transcript() const { return seen_; }
    void hang_up() {
        close(master_);
        master_ = -1;
        close(slave_);
        slave_ = -1;
    }

    termios mode() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    void set_mode(const termios &t) { tcsetattr(slave_, TCSANOW, &t); }

    // Waits for the program to end; its exit status, or -1.
    int finish() {
        using namespace std::chrono_literals;
        for (int i = 0; i < 2000; i++) {
            int status;
            // Keep draining, or a full pty buffer would block the child's last writes.
            pollfd p{master_, POLLIN, 0};
            if (master_ < 0)
                std::this_thread::sleep_for(10ms);
            else if (poll(&p, 1, 10) > 0) {
                char buf[4096];
                ssize_t n = read(master_, buf, sizeof buf);
                if (n > 0) seen_.append(buf, size_t(n));
            }
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    bool exited_ = false;
    std::string seen_;
    size_t mark_ = 0;

    [[noreturn]] static void exec_program(const std::vector<std::string> &args) {
        std::vector<char *> argv{const_cast<char *>(TRELVIX_BINARY)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(TRELVIX_BINARY, argv.data());
        _exit(127);
    }

    static void say(const std::string &s) {
        ssize_t n = write(STDOUT_FILENO, s.data(), s.size());
        (void)n;
    }

    // What a job-control shell does for one foreground job.
    [[noreturn]] static void run_job_shell(const std::vector<std::string> &args) {
        signal(SIGTTOU, SIG_IGN);
        signal(SIGTSTP, SIG_IGN);
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            tcsetpgrp(STDIN_FILENO, getpid());
            signal(SIGTTOU, SIG_DFL);
            signal(SIGTSTP, SIG_DFL);
            exec_program(args);
        }
        setpgid(job, job);
        tcsetpgrp(STDIN_FILENO, job);
        say("[job " + std::to_string(job) + "]\n");
        for (;;) {
            int st;
            if (waitpid(job, &st, WUNTRACED) < 0) {
                if (errno == EINTR) continue;
                _exit(125);
            }
            if (WIFSTOPPED(st)) {
                tcsetpgrp(STDIN_FILENO, getpgrp());
                say("[stopped]\n");
                char line[256];
                ssize_t n = read(STDIN_FILENO, line, sizeof line);
                (void)n;
                tcsetpgrp(STDIN_FILENO, job);
                kill(-job, SIGCONT);
                continue;
            }
            _exit(WIFEXITED(st) ? WEXITSTATUS(st) : 124);
        }
    }
};
