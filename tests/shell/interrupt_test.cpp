// Ctrl-C abandons whatever runs: a batch run ends with status 1, a piped session goes on
// with its next line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

struct run_result {
    int status;
    std::string err;
};

// Runs the binary on script (as an argument, or piped) and interrupts it delay_ms after its
// first output, which every script here writes once the program is running its commands
// (so the handler is surely in place, however slow the machine).
run_result run_and_interrupt(const std::string &script, bool as_argument, int delay_ms) {
    char dir[] = "/tmp/trelvix-int-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/s.tvx", errpath = std::string(dir) + "/err";
    std::ofstream(path) << script;
    pid_t pid = fork();
    if (pid == 0) {
        FILE *in = freopen(as_argument ? "/dev/null" : path.c_str(), "r", stdin);
        FILE *err = freopen(errpath.c_str(), "w", stderr);
        FILE *out = freopen("/dev/null", "w", stdout);
        (void)in, (void)err, (void)out;
        if (as_argument)
            execl(TRELVIX_BINARY, TRELVIX_BINARY, path.c_str(), static_cast<char *>(nullptr));
        else
            execl(TRELVIX_BINARY, TRELVIX_BINARY, static_cast<char *>(nullptr));
        _exit(127);
    }
    for (int waited = 0; waited < 20000; waited += 10) {
        std::ifstream probe(errpath);
        if (probe.peek() != std::ifstream::traits_type::eof()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    kill(pid, SIGINT);
    int st = 0;
    auto start = std::chrono::steady_clock::now();
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            ADD_FAILURE() << "did not stop after the interrupt";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream e(errpath);
    std::string text((std::istreambuf_iterator<char>(e)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    std::remove(errpath.c_str());
    rmdir(dir);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, text};
}

const char *long_evaluation =
    "print 1\nf(n) = n <= 0 ? 0 : f(n-1) + f(n-1)\nprint f(60)\nprint 7\n";

TEST(Interrupt, BatchPauseExitsWithStatusOne) {
    auto r = run_and_interrupt("print 1\npause 100\nprint 7\n", true, 300);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\t1\n\n");
}

TEST(Interrupt, BatchLongEvaluationExitsWithStatusOne) {
    auto r = run_and_interrupt(long_evaluation, true, 300);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\t1\n\n");
}

TEST(Interrupt, PipedSessionContinuesWithTheNextLine) {
    auto r = run_and_interrupt("print 1\npause 100\nprint 7\n", false, 300);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "\t1\n\n\t7\n");
    r = run_and_interrupt(long_evaluation, false, 300);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "\t1\n\n\t7\n");
}

}  // namespace
