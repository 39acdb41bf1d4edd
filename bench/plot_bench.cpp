// Time and peak memory of plotting 32 000 samples of a function and a 32 000-line data file to
// "table" and to "dumb", run through the real binary, against plain C++ loops that do the same
// work in-process (evaluate or parse with std::from_chars, then write the same table lines).
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

// Shared by the samples setting, the data file and both baselines, so that programs and loops
// handle the same number of points.
constexpr int N = 32000;
constexpr int RUNS = 5;

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// Runs a command RUNS times and returns the fastest wall time.
double time_command(const std::string &cmd) {
    double best = 1e30;
    for (int i = 0; i < RUNS; i++) {
        // std::system goes through a shell, so the time covers starting the shell and the program
        // as well as the plotting.
        auto t0 = clock_type::now();
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
            std::exit(1);
        }
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

// Peak resident size in kB of one run, from /usr/bin/time -v when present.
long peak_kb(const std::string &cmd, const fs::path &dir) {
    if (fs::exists("/usr/bin/time")) {
        fs::path log = dir / "time.log";
        // The report goes to its own file, so it cannot mix with what the command prints.
        std::string c = "/usr/bin/time -v -o '" + log.string() + "' " + cmd;
        if (std::system(c.c_str()) == 0) {
            std::ifstream in(log);
            std::string line;
            while (std::getline(in, line)) {
                const std::string key = "Maximum resident set size (kbytes): ";
                auto p = line.find(key);
                // atol reads the digits after the key. If the report has no such line, control
                // falls through to the plain run below.
                if (p != std::string::npos) return std::atol(line.c_str() + p + key.size());
            }
        }
    }
    // Without a usable report the command is run once more and the system is asked about finished
    // children; -1 means that run failed.
    if (std::system(cmd.c_str()) != 0) return -1;
    rusage ru{};
    getrusage(RUSAGE_CHILDREN, &ru);
    return ru.ru_maxrss;  // the largest child so far: an upper bound
}

// Times a baseline inside this process, keeping the fastest run as time_command does, but with no
// process start in the figure.
template <class F>
double time_loop(F f) {
    double best = 1e30;
    for (int i = 0; i < RUNS; i++) {
        auto t0 = clock_type::now();
        f();
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

void write_file(const fs::path &p, const std::string &text) { std::ofstream(p) << text; }

}  // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("trelvix_plot_bench_" + std::to_string(std::rand()));
    fs::create_directories(dir);
    // Made absolute before the directory changes below; a relative path would no longer lead to
    // the program afterwards.
    const std::string bin = fs::absolute(TRELVIX_BINARY).string();
    const fs::path old_cwd = fs::current_path();
    fs::current_path(dir);  // the scripts name their files relative to it

    {
        std::ostringstream data;
        // x runs from 0 to 31.999, close to the range of the function plots, and each line holds
        // two numbers separated by a space.
        for (int i = 0; i < N; i++) data << i * 0.001 << ' ' << std::sin(i * 0.001) * i << '\n';
        write_file(dir / "data.dat", data.str());
    }
    const std::string head = "set samples " + std::to_string(N) + "\n";
    write_file(dir / "func_table.tvx",
               head + "set terminal table\nset output 'f.out'\nplot [0:32] sin(x)*x\n");
    write_file(dir / "func_dumb.tvx",
               head + "set terminal dumb\nset output 'f.out'\nplot [0:32] sin(x)*x\n");
    write_file(dir / "data_table.tvx", "set terminal table\nset output 'd.out'\nplot 'data.dat'\n");
    write_file(dir / "data_dumb.tvx",
               "set terminal dumb\nset output 'd.out'\nplot 'data.dat' with lines\n");

    // Baselines: the same numbers produced and written as table lines by plain C++.
    auto func_baseline = [&] {
        FILE *f = std::fopen((dir / "b.out").c_str(), "w");
        std::fprintf(f, "Curve 0, %d points\n", N);
        // N samples have N - 1 gaps between them, so the last one lands on 32 and the step is
        // about 0.00100003.
        const double step = 32.0 / (N - 1);
        for (int i = 0; i < N; i++) {
            double x = i * step;
            // Going through float rounds each value to single precision, so it prints as a
            // coordinate stored in a float would.
            std::fprintf(f, "i x=%g y=%g\n", static_cast<double>(static_cast<float>(x)),
                         static_cast<double>(static_cast<float>(std::sin(x) * x)));
        }
        std::fclose(f);
    };
    auto data_baseline = [&] {
        std::ifstream in(dir / "data.dat");
        FILE *f = std::fopen((dir / "b.out").c_str(), "w");
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            double v[2] = {0, 0};
            const char *p = line.data(), *end = line.data() + line.size();
            // from_chars does not skip leading blanks, so they are stepped over before each of the
            // two numbers. A missing number leaves its 0.
            for (double &d : v) {
                while (p < end && *p == ' ') p++;
                p = std::from_chars(p, end, d).ptr;
            }
            std::fprintf(f, "i x=%g y=%g\n", static_cast<double>(static_cast<float>(v[0])),
                         static_cast<double>(static_cast<float>(v[1])));
            n++;
        }
        std::fclose(f);
        // A short or long read would make the baseline a different job, and the ratios would mean
        // nothing.
        if (n != N) std::exit(1);
    };
    const double fb = time_loop(func_baseline);
    const double db = time_loop(data_baseline);

    // Both terminals share the baseline of their data source. It writes table lines, so the dumb
    // rows compare drawing a text picture with writing a table.
    struct {
        const char *name, *script;
        double base;
    } runs[] = {
        {"function -> table", "func_table.tvx", fb},
        {"function -> dumb ", "func_dumb.tvx", fb},
        {"data     -> table", "data_table.tvx", db},
        {"data     -> dumb ", "data_dumb.tvx", db},
    };
    std::printf("baselines: function %.2f ms, data file %.2f ms (best of %d)\n", fb * 1e3, db * 1e3,
                RUNS);
    bool within = true;
    for (auto &r : runs) {
        // The program path is quoted for the shell. The script name is relative and works because
        // the current directory holds the scripts.
        const std::string cmd = "'" + bin + "' " + r.script + " >/dev/null";
        const double t = time_command(cmd);
        // Memory is measured in a separate run, so the cost of measuring it stays out of t.
        const long kb = peak_kb(cmd, dir);
        const double ratio = t / r.base;
        // One ratio above 3 settles the verdict: 31 ms against a 10 ms baseline misses the goal
        // even if the other rows pass.
        within = within && ratio <= 3.0;
        std::printf("%s  %8.2f ms  ratio %5.2f  peak %ld kB\n", r.name, t * 1e3, ratio, kb);
    }
    std::printf("goal (within 3x of the baseline): %s\n", within ? "met" : "not met");
    std::error_code ec;
    // Leaves the directory before removing it. The error codes keep a failed clean-up from
    // throwing after the results are printed.
    fs::current_path(old_cwd, ec);
    fs::remove_all(dir, ec);
    // The status is 0 even when the goal is missed; only a failed command or a bad baseline read
    // exits with 1.
    return 0;
}
