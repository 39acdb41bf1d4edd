// The same 2D and 3D pictures drawn by trelvix's png terminal and by matplotlib's Agg
// backend, both timed in this run, end to end (a fresh process each, as a user runs them)
// and, for matplotlib, also without its start-up. The pictures stay in bench-png/ beside the
// trelvix binary for a person to compare.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr int TRELVIX_RUNS = 10;
constexpr int PYTHON_RUNS = 3;

// One picture described twice. main writes the lines around each text: terminal and output for
// trelvix, and for Python the imports, the figure and the savefig call.
struct picture {
    const char *name;
    const char *trelvix;     // commands after the terminal and output
    const char *matplotlib;  // Python after the imports; draws into fig
};

// Ranges and sample counts must match within a pair, or the times compare different work: 2000
// samples over 0 to 20 for the curves, and a 40 by 40 grid over -3 to 3 for the surface.
const picture pictures[] = {
    {"2d",
     "set title 'Three waves'\n"
     "set samples 2000\n"
     "plot [0:20] sin(x), exp(-x/5)*sin(3*x), x/20*cos(x)\n",
     "x = np.linspace(0, 20, 2000)\n"
     "ax = fig.add_subplot()\n"
     "ax.plot(x, np.sin(x), label='sin(x)')\n"
     "ax.plot(x, np.exp(-x/5)*np.sin(3*x), '--', label='exp(-x/5)*sin(3*x)')\n"
     "ax.plot(x, x/20*np.cos(x), ':', label='x/20*cos(x)')\n"
     "ax.set_xlim(0, 20)\n"
     "ax.set_title('Three waves')\n"
     "ax.legend(loc='upper right')\n"},
    {"3d",
     "set title 'A surface with hidden lines'\n"
     "set isosamples 40\n"
     "set hidden3d\n"
     "splot [-3:3] [-3:3] sin(x)*cos(y)\n",
     "g = np.linspace(-3, 3, 40)\n"
     "X, Y = np.meshgrid(g, g)\n"
     "ax = fig.add_subplot(projection='3d')\n"
     "ax.plot_surface(X, Y, np.sin(X)*np.cos(Y), color='white', edgecolor='green',\n"
     "                linewidth=0.5, rstride=1, cstride=1)\n"
     "ax.set_title('A surface with hidden lines')\n"},
};

double seconds_since(clock_type::time_point t0) {
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

// The fastest of several runs of a command; negative when it failed.
double best_of(const std::string &cmd, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; i++) {
        auto t0 = clock_type::now();
        // The first failure ends the series. No real time is negative, so callers need only test
        // for a value below zero.
        if (std::system(cmd.c_str()) != 0) return -1;
        best = std::min(best, seconds_since(t0));
    }
    return best;
}

// A file that cannot be opened gives an empty string, which atof in main turns into 0.
std::string read_file(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main() {
    // Placed next to the binary and not removed at the end; a later bench run overwrites the files
    // in it.
    const fs::path dir = fs::path(TRELVIX_BINARY).parent_path() / "bench-png";
    fs::create_directories(dir);
    // The first Python that has matplotlib (a python3 earlier on PATH may lack Debian's).
    std::string python;
    for (const char *candidate : {"python3", "/usr/bin/python3"}) {
        // Importing both modules makes a Python that lacks either one fail, and the redirection
        // hides its error message.
        if (std::system((std::string(candidate) +
                         " -c 'import matplotlib, numpy' >/dev/null 2>&1").c_str()) == 0) {
            python = candidate;
            break;
        }
    }
    // A missing matplotlib is not a failure: the trelvix pictures are still drawn and timed, and
    // the comparison is skipped.
    const bool have_matplotlib = !python.empty();
    if (!have_matplotlib)
        std::printf("matplotlib (python3-matplotlib) is not installed: trelvix alone\n");

    for (const picture &p : pictures) {
        const fs::path tvx = dir / (std::string("trelvix-") + p.name + ".tvx");
        const fs::path png = dir / (std::string("trelvix-") + p.name + ".png");
        {
            // The inner block closes the stream, so the whole script is on file before the program
            // reads it.
            std::ofstream out(tvx);
            out << "set terminal png size 800,600\nset output '" << png.string() << "'\n"
                << p.trelvix;
        }
        // Script and binary paths are quoted for the shell. The time covers the whole process,
        // from start to finished picture.
        const double t = best_of(std::string("'") + TRELVIX_BINARY + "' '" + tvx.string() + "'",
                                 TRELVIX_RUNS);
        if (t < 0) {
            std::printf("%s: trelvix failed\n", p.name);
            return 1;
        }
        std::printf("%s: trelvix png   %8.1f ms end to end   -> %s\n", p.name, 1000 * t,
                    png.string().c_str());
        if (!have_matplotlib) continue;

        const fs::path py = dir / (std::string("matplotlib-") + p.name + ".py");
        const fs::path mpl = dir / (std::string("matplotlib-") + p.name + ".png");
        const fs::path render = dir / (std::string("matplotlib-") + p.name + ".seconds");
        {
            std::ofstream out(py);
            // t0 is taken after the imports, so the script's own figure covers making the figure,
            // drawing and saving. A figure of 8 by 6 inches at 100 dpi is 800 by 600 pixels, the
            // size set for trelvix.
            out << "import time\n"
                   "import matplotlib\n"
                   "matplotlib.use('Agg')\n"
                   "import matplotlib.pyplot as plt\n"
                   "import numpy as np\n"
                   "t0 = time.perf_counter()\n"
                   "fig = plt.figure(figsize=(8, 6), dpi=100)\n"
                << p.matplotlib << "fig.savefig('" << mpl.string()
                << "')\n"
                   "open('"
                << render.string()
                << "', 'w').write('%f' % (time.perf_counter() - t0))\n";
        }
        const double m = best_of(python + " '" + py.string() + "'", PYTHON_RUNS);
        if (m < 0) {
            std::printf("%s: matplotlib failed\n", p.name);
            return 1;
        }
        // Each run rewrites this file, so r comes from the last run, while m is the fastest of
        // them.
        const double r = std::atof(read_file(render).c_str());
        std::printf("%s: matplotlib    %8.1f ms end to end, %.1f ms after its imports   -> %s\n",
                    p.name, 1000 * m, 1000 * r, mpl.string().c_str());
        // Both factors divide by trelvix's whole process time. With m at 500 ms, r at 200 ms and t
        // at 40 ms they are 12.5x and 5.0x. Only the first is held to the goal, and missing it
        // does not change the exit status.
        std::printf("%s: trelvix is %.1fx faster end to end (goal 10x: %s), %.1fx against "
                    "matplotlib's drawing alone\n",
                    p.name, m / t, m / t >= 10 ? "met" : "NOT met", r / t);
    }
    return 0;
}
