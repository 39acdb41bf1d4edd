// End to end, the way a user plots: data files written here, plotted by the real binary to
// PostScript and to the table terminal, against a native floor built with it (floor/
// plot_floor.cpp: fread + from_chars reading, to_chars writing the same picture).
// Then in-process reading speed against from_chars, the peak memory of a 10 000 000-point
// plot, and hidden3d against the same surface without it. Ratios are of runs made here, now.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/util.h"
#include "expr/scanner.h"
#include "plot2d/datafile.h"
#include "plot2d/plot.h"

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr int RUNS = 5;

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// The result of one child process; peak_kb is in the kilobytes that Linux reports for ru_maxrss.
struct run_result {
    double seconds;
    long peak_kb;
};

// Runs argv with standard output to /dev/null; wall time and the child's own peak RSS.
run_result run(const std::vector<std::string> &args) {
    // Pushes out the results printed so far, so they appear before anything the child writes to
    // standard error.
    std::fflush(stdout);
    auto t0 = clock_type::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        std::vector<char *> argv;
        // The pointers refer to the strings in args, which stay alive until execv replaces the
        // process. The cast only satisfies execv's signature; the text is not modified.
        for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and the parent sees 127 as a failed run.
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 reports usage for this one child, while getrusage would mix in the children that ran
    // before it.
    wait4(pid, &status, 0, &ru);
    double t = seconds_since(t0);
    // Death by a signal and a nonzero status both end the bench, so a failed run is never counted
    // as a fast one.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s %s\n", args[0].c_str(),
                     args.size() > 1 ? args[1].c_str() : "");
        std::exit(1);
    }
    return {t, ru.ru_maxrss};
}

// ---- data files ----

void write_data(const fs::path &path, long n) {
    FILE *f = std::fopen(path.c_str(), "wb");
    // Room for the longest line: 20 characters of index, a space, 30 of value and a newline make
    // 52.
    std::vector<char> line(64);
    for (long i = 0; i < n; i++) {
        char *e = std::to_chars(line.data(), line.data() + 20, i).ptr;
        *e++ = ' ';
        // A slow sine of height 1000 plus a sawtooth from 0 to 96. It depends on i alone, so each
        // bench run gets the same data; i = 1 writes "1 1.7".
        double y = std::sin(static_cast<double>(i) * 0.0007) * 1000.0 + static_cast<double>(i % 97);
        e = std::to_chars(e, e + 30, y, std::chars_format::general, 7).ptr;
        *e++ = '\n';
        std::fwrite(line.data(), 1, static_cast<size_t>(e - line.data()), f);
    }
    std::fclose(f);
}

// The temporary stream closes at the end of the statement, so the text is on file before a child
// opens it.
void write_file(const fs::path &p, const std::string &text) { std::ofstream(p) << text; }

std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces stand for the end-of-stream iterator. A file that cannot be opened gives an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Best of RUNS, the two programs interleaved so that a busy moment hits both alike.
void compare(const char *name, const std::vector<std::string> &mine,
             const std::vector<std::string> &floor, bool *met) {
    double best_mine = 1e30, best_floor = 1e30;
    for (int i = 0; i < RUNS; i++) {
        best_mine = std::min(best_mine, run(mine).seconds);
        best_floor = std::min(best_floor, run(floor).seconds);
    }
    // The caller's flag is only ever cleared, so one ratio above 1.3 leaves the goal unmet
    // whatever later comparisons give. For example, 13 ms against 10 ms is the limit.
    const double ratio = best_mine / best_floor;
    *met = *met && ratio <= 1.3;
    std::printf("  %-28s trelvix %9.2f ms   floor %9.2f ms   ratio %5.2f\n", name, best_mine * 1e3,
                best_floor * 1e3, ratio);
}

// get_data on a file, in this process: the reader as the plot command runs it.
double read_in_process(const fs::path &file) {
    // get_data reads its file name from the scanned command line, so the quoted path is set up as
    // the whole line with the current token at its start.
    std::snprintf(input_line, sizeof input_line, "'%s'", file.c_str());
    num_tokens = scanner(input_line);
    c_token = 0;
    // Scanning and this allocation happen before the clock starts; only get_data is timed.
    auto cp = cp_alloc(100);
    auto t0 = clock_type::now();
    get_data(cp.get());
    double t = seconds_since(t0);
    // A read that stored no points would look very fast, so it ends the bench with its own status.
    if (cp->count <= 0) std::exit(3);
    return t;
}

// Converts numbers already in memory, with no file access and no storing, as a mark to hold
// get_data against. It expects one separator character after each number, as write_data produces.
double from_chars_pass(const std::string &text) {
    auto t0 = clock_type::now();
    const char *p = text.data(), *e = p + text.size();
    double sum = 0;
    while (p < e) {
        double v = 0;
        auto r = std::from_chars(p, e, v);
        sum += v;
        p = r.ptr + 1;  // the separator
    }
    double t = seconds_since(t0);
    // Makes the sum matter to the program, so the compiler cannot drop the conversion loop.
    if (sum == 1.2345) std::puts("");
    return t;
}

}  // namespace

int main(int argc, char **argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;

    // The process id in the name keeps benches running at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("trelvix_pipeline_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // TRELVIX_BENCH_BINARY: another build of the program to time (say, an older one).
    const char *other = std::getenv("TRELVIX_BENCH_BINARY");
    // An empty environment variable counts as unset, and the path built in is used.
    const std::string bin = fs::absolute(other && *other ? other : TRELVIX_BINARY).string();
    const std::string self = fs::absolute(FLOOR_BINARY).string();
    bool met = true;

    std::printf("end to end, best of %d (goal: within 1.3x of the floor)\n", RUNS);
    for (long n : {32000L, 1000000L}) {
        const std::string tag = std::to_string(n);
        // These files stay until the end, because the in-process reading section uses the
        // 1000000-line one again.
        const fs::path data = dir / ("d" + tag + ".dat");
        write_data(data, n);
        write_file(dir / ("ps" + tag + ".tvx"), "set terminal postscript\nset output '" +
                                                    (dir / "out.ps").string() + "'\nplot '" +
                                                    data.string() + "' with lines\n");
        write_file(dir / ("tb" + tag + ".tvx"), "set terminal table\nset output '" +
                                                    (dir / "out.tbl").string() + "'\nplot '" +
                                                    data.string() + "'\n");
        // The table floor writes the same bytes; the PostScript floor a prolog as long.
        run({bin, (dir / ("tb" + tag + ".tvx")).string()});
        run({self, "table", data.string(), (dir / "floor.tbl").string()});
        // The table ratio means something only if both programs write the same bytes, so this is
        // checked before any timing. These first runs are untimed.
        if (slurp(dir / "out.tbl") != slurp(dir / "floor.tbl")) {
            std::printf("  table output differs from the floor's\n");
            met = false;
        }
        run({bin, (dir / ("ps" + tag + ".tvx")).string()});
        std::string ps = slurp(dir / "out.ps");
        // The bytes before the first LT0 are taken as the prolog's length, and the floor writes
        // that many bytes of filler. Without LT0 it writes none.
        size_t prolog = ps.find("LT0");
        if (prolog == std::string::npos) prolog = 0;
        compare(("PostScript, " + tag + " points").c_str(),
                {bin, (dir / ("ps" + tag + ".tvx")).string()},
                {self, "ps", data.string(), (dir / "floor.ps").string(), std::to_string(prolog)},
                &met);
        compare(("table, " + tag + " points").c_str(),
                {bin, (dir / ("tb" + tag + ".tvx")).string()},
                {self, "table", data.string(), (dir / "floor.tbl").string()}, &met);
    }
    std::printf("  goal %s\n\n", met ? "met" : "not met");

    {
        const fs::path data = dir / "d1000000.dat";
        const std::string text = slurp(data);
        const double mb = static_cast<double>(text.size()) / 1e6;
        double best_read = 1e30, best_fc = 1e30;
        // The two readers alternate, as in compare, and each keeps its fastest pass.
        for (int i = 0; i < RUNS; i++) {
            best_read = std::min(best_read, read_in_process(data));
            best_fc = std::min(best_fc, from_chars_pass(text));
        }
        std::printf("in-process reading of %.1f MB, two columns (goal: 400 MB/s or more)\n", mb);
        // The size cancels out of the ratio, so dividing the times this way gives get_data's speed
        // as a share of from_chars': 0.5 means half as fast.
        std::printf("  get_data %7.0f MB/s   from_chars over the text in memory %7.0f MB/s   "
                    "ratio %.2f   goal %s\n\n",
                    mb / best_read, mb / best_fc, best_fc / best_read,
                    mb / best_read >= 400 ? "met" : "not met");
    }

    if (!quick) {
        const long n = 10000000;
        const fs::path data = dir / "d10m.dat";
        write_data(data, n);
        write_file(dir / "big.tvx", "set terminal postscript\nset output '/dev/null'\nplot '" +
                                        data.string() + "' with lines\n");
        // Starts the same terminal but plots nothing, giving the memory that a session needs
        // before any point is stored.
        write_file(dir / "empty.tvx", "set terminal postscript\nset output '/dev/null'\n");
        run_result big = run({bin, (dir / "big.tvx").string()});
        run_result empty = run({bin, (dir / "empty.tvx").string()});
        std::printf(
            "10 000 000 points from a %.0f MB file to PostScript: %.2f s, peak RSS %ld kB\n",
            static_cast<double>(fs::file_size(data)) / 1e6, big.seconds, big.peak_kb);
        // The goal is judged on the whole process, not on the part above an empty session. A peak
        // of 480000 kB would be about 49.2 bytes per point.
        const double per = static_cast<double>(big.peak_kb) * 1024.0 / static_cast<double>(n);
        const double above =
            static_cast<double>(big.peak_kb - empty.peak_kb) * 1024.0 / static_cast<double>(n);
        std::printf("  %.1f bytes per point (%.1f above an empty session; a point record is %zu "
                    "bytes)   goal (< 64) %s\n\n",
                    per, above, sizeof(plot_point), per < 64 ? "met" : "not met");
        // The largest data file is not needed by the surfaces that follow, so its space is
        // released here.
        fs::remove(data);
    }

    std::printf("hidden3d, splot sin(x)*cos(y) to PostScript, best of %d\n", RUNS);
    for (int iso : {200, 800}) {
        if (quick && iso > 200) break;
        const std::string head =
            "set terminal postscript\nset output '/dev/null'\nset isosamples " +
            std::to_string(iso) + "\nset samples " + std::to_string(iso) + "\n";
        // The two scripts differ only in the set hidden3d line, so the ratio is the cost of hiding
        // lines.
        write_file(dir / "plain3d.tvx", head + "splot [-3:3] [-3:3] sin(x)*cos(y)\n");
        write_file(dir / "hidden3d.tvx",
                   head + "set hidden3d\nsplot [-3:3] [-3:3] sin(x)*cos(y)\n");
        double plain = 1e30, hidden = 1e30;
        for (int i = 0; i < (iso > 200 ? 2 : RUNS); i++) {
            plain = std::min(plain, run({bin, (dir / "plain3d.tvx").string()}).seconds);
            hidden = std::min(hidden, run({bin, (dir / "hidden3d.tvx").string()}).seconds);
        }
        std::printf("  %d x %d: without hidden3d %8.2f ms, with %8.2f ms, ratio %.2f\n", iso, iso,
                    plain * 1e3, hidden * 1e3, hidden / plain);
    }

    // With an error code, a directory that cannot be removed does not throw after the results are
    // printed.
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Missed goals are only printed; they do not change the exit status.
    return 0;
}
