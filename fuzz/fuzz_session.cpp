// Sessions of set commands and plots generated from the input, some of them refused: save
// must write what load reads back whole. The session goes on from one input to the next, so
// a report names the last input's commands on top of what the earlier ones left. After the save, a fixed script changes every
// setting; loading the saved file must bring back exactly what "show all" said before.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_common.h"

namespace {

class input {
public:
    input(const uint8_t *d, size_t n) : d_(d), n_(n) {}
    bool more() const { return i_ < n_; }
    unsigned next() { return i_ < n_ ? d_[i_++] : 0; }
    template <size_t N>
    const char *pick(const char *const (&list)[N]) {
        return list[next() % N];
    }

private:
    const uint8_t *d_;
    size_t n_, i_ = 0;
};

const char *const ints[] = {"0", "1", "-1", "7", "-300", "2147483647", "-2147483647-1"};
const char *const reals[] = {"0",     "0.5",    "-3.25",   "1e-30",      "123456.789", "1e38",
                             "-1e38", "1.7e38", "-1.7e38", "1.70141e38", "2/3.0",      "-0"};
const char *const texts[] = {"'plain'", "'say \"hi\"'",  "\"it's\"",
                             "\"\"",    "\"tab\there\"", "\"\x1b]0;x\x07\""};

std::string command(input &in) {
    auto I = [&] { return std::string(in.pick(ints)); };
    auto R = [&] { return std::string(in.pick(reals)); };
    auto T = [&] { return std::string(in.pick(texts)); };
    switch (in.next() % 22) {
    case 0: return "set offsets " + R() + "," + R() + "," + R() + "," + R();
    case 1: return "set time " + I() + "," + I();
    case 2: return "set title " + T() + " " + I() + "," + I();
    case 3: return "set xlabel " + T() + " " + I() + "," + I();
    case 4: return "set cntrparam levels auto " + I();
    case 5: return "set cntrparam levels incremental " + R() + "," + R();
    case 6: return "set cntrparam levels incremental " + R() + "," + R() + "," + R();
    case 7: return "set cntrparam levels discrete " + R() + "," + R();
    case 8: {
        static const char *const axes[] = {"x", "y", "z", "t", "u", "v", "r"};
        return std::string("set ") + in.pick(axes) + "range [" + R() + ":" + R() + "]";
    }
    case 9: return "set label " + I() + " " + T() + " at " + R() + "," + R();
    case 10: return "set arrow " + I() + " from " + R() + "," + R() + " to " + R() + "," + R();
    case 11: return "set dgrid3d " + I() + "," + I() + "," + I() + "; set nodgrid3d";
    case 12: return "set view " + R() + "," + R() + "," + R() + "," + R();
    case 13: return "set ticslevel " + R();
    case 14: return "set zero " + R();
    case 15: return "set format " + T();
    case 16: return "set xtics (" + T() + " " + R() + ", " + R() + ")";
    case 17: return "set logscale " + std::string(in.next() % 2 ? "x " : "yz ") + R();
    case 18: {
        static const char *const terms[] = {
            "postscript eps color 20", "vesa 1e20",  "dumb 40 12",    "dumb 0 0",
            "pbm large color",         "pbm huge",   "latex",         "hpljii 150",
            "postscript 'bad(font'",   "mif colour", "hp500c 75 rle", "table"};
        return std::string("set terminal ") + in.pick(terms) + "; set output '/dev/null'";
    }
    case 19: {
        static const char *const f[] = {"1.7e38", "-1.7e38", "x", "1e38*x", "1/0", "x**2"};
        return std::string("set terminal table; set output '/dev/null'; plot ") + in.pick(f);
    }
    case 20: {
        static const char *const f[] = {"1.7e38", "x*y", "-1.7e38*(x>0)", "1/0"};
        return std::string("set terminal table; set output '/dev/null'; set isosamples 3; "
                           "splot ") +
               in.pick(f);
    }
    default: return std::string("set ") + (in.next() % 2 ? "no" : "") + "contour";
    }
}

// The report of "show all", read from standard error.
std::string show_all() {
    std::fflush(stderr);
    FILE *capture = std::tmpfile();
    if (!capture) std::abort();
    int saved = dup(2);
    dup2(fileno(capture), 2);
    fuzz_run_line("show all");
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(capture);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, capture)) > 0) text.append(buf, n);
    std::fclose(capture);
    return text;
}

// Every setting that save writes, set to something no generated session uses.
const char *const disturb[] = {"set terminal dumb 30 10",
                               "set output 'other.txt'",
                               "set offsets 9,9,9,9",
                               "set time 8,9",
                               "set title 'other' 5,5",
                               "set xlabel 'o' 7,7",
                               "set cntrparam levels discrete 7, 8",
                               "set contour base",
                               "set label 99 'x' at 9,9",
                               "set arrow 99 to 2,2",
                               "set dgrid3d 5,5,3",
                               "set view 10,10,3,3",
                               "set ticslevel 9",
                               "set zero 0.25",
                               "set format '%.0f'",
                               "set xtics (1, 2)",
                               "set nologscale",
                               "set logscale y 5",
                               "set xrange [7:8]",
                               "set yrange [7:8]",
                               "set zrange [7:8]",
                               "set trange [7:8]",
                               "set urange [7:8]",
                               "set vrange [7:8]",
                               "set rrange [7:8]",
                               "set noautoscale"};

}  // namespace

// Standard error as it was at the start: -close_fd_mask silences the session's error
// reports, not the report of a finding.
static int report_fd = 2;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_start_session();
    report_fd = dup(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input in(data, size);
    std::string session;
    for (int i = 0; i < 12 && in.more(); i++) {
        std::string line = command(in);
        session += line + "\n";
        fuzz_run_line(line);  // refusals are part of the session
    }
    // The settings only: a whole save would end with the last plot, which may fail again on
    // loading exactly as it failed in the session.
    if (!fuzz_run_line("save set 'saved.tvx'")) return 0;
    const std::string before = show_all();
    for (const char *line : disturb) fuzz_run_line(line);
    const bool loaded = fuzz_run_line("load 'saved.tvx'");
    const std::string after = show_all();
    if (!loaded || after != before) {
        dprintf(report_fd,
                "saved session does not load back%s\n--- session:\n%s--- show all before:\n%s"
                "--- after load:\n%s",
                loaded ? "" : " (load failed)", session.c_str(), before.c_str(), after.c_str());
        std::abort();
    }
    return 0;
}
