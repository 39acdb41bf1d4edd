// Evaluation speed of compiled expressions against the same arithmetic written in C++,
// sampled the way a plot samples a function, and a check that evaluation allocates nothing.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "expr/scanner.h"

namespace {
// Raised by the replaced operator new below. main reads it on both sides of a timed loop, and the
// difference is what that loop allocated.
size_t new_calls = 0;
}

// Counting every allocation made while the timed loops run.
void *operator new(size_t n) {
    ++new_calls;
    // malloc(0) may return null, which would look like exhausted memory here, so a zero-sized
    // request asks for one byte.
    if (void *p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Both delete forms must use free, because the replaced operator new takes its memory from malloc.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

namespace {

constexpr int SAMPLES = 100000;
constexpr int ROUNDS = 7;

// Compiled samples keep using this object: the single loop stores x in params[0], and the batch
// loop passes it to evaluate_samples.
udf_entry pseudo;  // the plot's own dummy-variable function

// Loads text as the current command line and rewinds to its first token. The line is shared, so
// parse it before the next scan overwrites it.
void scan(const char *text) {
    std::snprintf(input_line, sizeof input_line, "%s", text);
    num_tokens = scanner(input_line);
    c_token = 0;
}

std::unique_ptr<action_table> compile_sample(const char *text) {
    // Clears names left by an earlier compile, such as a, b and c from define_f, so that x is the
    // single dummy name.
    for (auto &d : c_dummy_var) d.clear();
    c_dummy_var[0] = std::string("x");
    dummy_func = &pseudo;
    scan(text);
    return perm_at();
}

// Builds f(a,b,c) = a*b+c without going through a command, so f(x,2,3) gives x*2+3. It must run
// before that case is compiled.
void define_f() {
    scan("f");
    // Index 0 is the token f, so this comes before the scan of the body replaces the line.
    udf_entry *f = add_udf(0);
    for (auto &d : c_dummy_var) d.clear();
    c_dummy_var[0] = std::string("a");
    c_dummy_var[1] = std::string("b");
    c_dummy_var[2] = std::string("c");
    dummy_func = f;
    scan("a*b+c");
    f->code = perm_at();
}

// Covers -5 up to but not including 15 in steps of 0.0002; i = 25000 gives 0. The product is
// already a double, so the division keeps its fraction.
double sample_x(int i) { return -5.0 + 20.0 * i / SAMPLES; }

// Returns the fastest round in nanoseconds per sample, which leaves out rounds slowed by other
// work. body must handle exactly SAMPLES samples, since the time is divided by that; sum keeps the
// last round's result.
template <typename F>
double best_ns(F body, double *sum) {
    double best = 1e300;
    for (int r = 0; r < ROUNDS; r++) {
        auto t0 = std::chrono::steady_clock::now();
        *sum = body();
        auto t1 = std::chrono::steady_clock::now();
        double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / SAMPLES;
        if (ns < best) best = ns;
    }
    return best;
}

// expr and plain must stay the same formula, because main compares their sums.
struct bench_case {
    const char *expr;
    double (*plain)(double);
};

}  // namespace

int main() {
    define_f();
    const bench_case cases[] = {
        {"sin(x)*exp(-x/10)", [](double x) { return std::sin(x) * std::exp(-x / 10); }},
        {"x*x+2*x+1", [](double x) { return x * x + 2 * x + 1; }},
        {"f(x,2,3)", [](double x) { return x * 2 + 3; }},
        // The fixed cost of one evaluation.
        {"x", [](double x) { return x; }},
    };
    int failures = 0;
    std::printf("%-20s %10s %10s %10s %8s %8s %7s\n", "expression", "ns/sample", "in runs",
                "plain ns", "ratio", "in runs", "allocs");
    for (const bench_case &c : cases) {
        std::unique_ptr<action_table> code = compile_sample(c.expr);
        double eval_sum = 0, plain_sum = 0;
        // Read after compile_sample, so allocations made while compiling are not counted.
        size_t before = new_calls;
        double eval_ns = best_ns(
            [&] {
                double s = 0;
                num_value r;
                for (int i = 0; i < SAMPLES; i++) {
                    Gcomplex(&pseudo.params[0], sample_x(i), 0.0);
                    evaluate_at(code.get(), &r);
                    if (!undefined) s += real(&r);
                }
                return s;
            },
            &eval_sum);
        size_t allocs = new_calls - before;
        // As the plot samples: runs of 256 samples, one status read per run.
        constexpr int RUN = 256;
        double xs[RUN];
        num_value out[RUN];
        bool undef[RUN];
        double batch_sum = 0;
        before = new_calls;
        double batch_ns = best_ns(
            [&] {
                double s = 0;
                for (int i = 0; i < SAMPLES; i += RUN) {
                    // The last run is shorter: 100000 is 390 runs of 256 plus 160, so m ends at
                    // 160.
                    int m = std::min(RUN, SAMPLES - i);
                    for (int k = 0; k < m; k++) xs[k] = sample_x(i + k);
                    evaluate_samples(code.get(), &pseudo, xs, nullptr, m, out, undef);
                    for (int k = 0; k < m; k++)
                        if (!undef[k]) s += real(&out[k]);
                }
                return s;
            },
            &batch_sum);
        allocs += new_calls - before;
        double plain_ns = best_ns(
            [&] {
                double s = 0;
                // The plain version is called through a pointer, so its time includes a call for
                // each sample.
                for (int i = 0; i < SAMPLES; i++) s += c.plain(sample_x(i));
                return s;
            },
            &plain_sum);
        std::printf("%-20s %10.2f %10.2f %10.2f %8.2f %8.2f %7zu\n", c.expr, eval_ns, batch_ns,
                    plain_ns, eval_ns / plain_ns, batch_ns / plain_ns, allocs);
        // Both loops computed the same values: the sums agree to rounding.
        if (std::fabs(eval_sum - plain_sum) > 1e-9 * std::fmax(1.0, std::fabs(plain_sum))) {
            std::printf("  results differ: %.17g vs %.17g\n", eval_sum, plain_sum);
            failures++;
        }
        // Compared exactly, unlike the plain sum: both loops add the same samples in the same
        // order, so equal values give equal sums.
        if (batch_sum != eval_sum) {
            std::printf("  runs differ from single samples: %.17g vs %.17g\n", batch_sum, eval_sum);
            failures++;
        }
        // allocs covers all rounds of both evaluation loops, and a single allocation makes the
        // exit status 1. Timings do not affect it.
        if (allocs != 0) failures++;
    }
    return failures ? 1 : 0;
}
