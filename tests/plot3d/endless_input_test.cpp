// Input that never ends stops with "out of memory for ..." while the process still has room:
// the binary matrix reader on a stream whose header passes (as /dev/urandom's first bytes
// sometimes do), and the text reader on an endless stream of blocks. The room is made small
// with the data limit, which the readers honour like the machine's available memory; under
// AddressSanitizer its own mappings fill that limit, so the cases say so and skip.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/util.h"
#include "plot3d/binary.h"

#if defined(__SANITIZE_ADDRESS__)
#define TRELVIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRELVIX_ASAN 1
#endif
#endif

namespace {

constexpr double MiB = 1024.0 * 1024.0;

double vm_data() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmData:", 0) == 0) return std::stod(line.substr(7)) * 1024;
    return 0;
}

// The data limit lowered to the present size and some room, for one case.
struct data_limit {
    rlimit old{};
    explicit data_limit(double room) {
        getrlimit(RLIMIT_DATA, &old);
        rlimit r = old;
        r.rlim_cur = rlim_t(vm_data() + room);
        setrlimit(RLIMIT_DATA, &r);
    }
    ~data_limit() { setrlimit(RLIMIT_DATA, &old); }
};

// A stream of the float 1000 repeated without end: a header of 1000 columns, their x values,
// then rows of y and z values, for ever.
[[maybe_unused]] ssize_t endless_floats(void *cookie, char *buf, size_t n) {
    auto *offset = static_cast<size_t *>(cookie);
    const float v = 1000.0f;
    const char *b = reinterpret_cast<const char *>(&v);
    for (size_t i = 0; i < n; i++, ++*offset) buf[i] = b[*offset % sizeof v];
    return ssize_t(n);
}

TEST(endless_input, a_binary_matrix_without_end_stops_with_a_clear_message) {
#ifdef TRELVIX_ASAN
    GTEST_SKIP() << "the sanitizer's mappings fill the data limit; not checked in this build";
#else
    size_t offset = 0;
    cookie_io_functions_t io{};
    io.read = endless_floats;
    FILE *fp = fopencookie(&offset, "r", io);
    ASSERT_NE(fp, nullptr);
    std::string err;
    {
        data_limit limit(256 * MiB);
        std::vector<std::vector<float>> matrix;
        std::vector<float> row_y, column_x;
        int rows = 0, columns = 0;
        testing::internal::CaptureStderr();
        EXPECT_THROW(fread_matrix(fp, matrix, rows, columns, row_y, column_x), command_abort);
        err = testing::internal::GetCapturedStderr();
        EXPECT_GT(matrix.size(), 1000u) << "rows are read while there is room";
    }
    std::fclose(fp);
    EXPECT_NE(err.find("out of memory for binary matrix"), std::string::npos) << err;
#endif
}

// The real program reads an endless stream of one-point blocks (each a surface of its own)
// from a pipe.
TEST(endless_input, endless_text_blocks_stop_with_a_clear_message) {
#ifdef TRELVIX_ASAN
    GTEST_SKIP() << "the sanitizer's mappings fill the data limit; not checked in this build";
#else
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/trelvix-endless-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    ASSERT_EQ(mkfifo((dir / "data").c_str(), 0600), 0);
    std::ofstream(dir / "s.tvx") << "set terminal table\nset output '/dev/null'\n"
                                 << "splot 'data'\nprint 7\n";
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        FILE *in = freopen("s.tvx", "r", stdin);
        FILE *err = freopen("err.txt", "w", stderr);
        (void)in, (void)err;
        rlimit r{};
        getrlimit(RLIMIT_DATA, &r);
        r.rlim_cur = rlim_t(512 * MiB);
        setrlimit(RLIMIT_DATA, &r);
        execl(TRELVIX_BINARY, TRELVIX_BINARY, static_cast<char *>(nullptr));
        _exit(127);
    }
    // The writer: blocks of one point, two blank lines apart, until the reader is gone.
    std::thread writer([&] {
        FILE *f = std::fopen((dir / "data").c_str(), "w");
        if (!f) return;
        std::string chunk;
        for (int i = 0; i < 4096; i++) chunk += "1 2 3\n\n\n";
        while (std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size()) {}
        std::fclose(f);
    });
    int st = 0;
    waitpid(pid, &st, 0);
    writer.join();
    std::ifstream in(dir / "err.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string err = ss.str();
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << err;
    EXPECT_NE(err.find("line 3: out of memory for data file"), std::string::npos) << err;
    EXPECT_NE(err.find("\t7\n"), std::string::npos) << "the session goes on: " << err;
    fs::remove_all(dir);
#endif
}

}  // namespace
