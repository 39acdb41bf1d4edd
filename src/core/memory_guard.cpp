// The memory budget: what the machine has available and the process limits leave.
#include "core/memory_guard.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/util.h"

namespace {

// A field of /proc/self/status or /proc/meminfo in bytes, or -1.
double kb_field(const char *file, const char *name) {
    double v = -1;
    if (FILE *f = std::fopen(file, "r")) {
        char line[256];
        const size_t n = std::strlen(name);
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kb = 0;
            if (std::strncmp(line, name, n) == 0 && std::sscanf(line + n, " %llu", &kb) == 1) {
                v = static_cast<double>(kb) * 1024;
                break;
            }
        }
        std::fclose(f);
    }
    return v;
}

constexpr double MiB = 1024.0 * 1024.0;

}  // namespace

double memory_left() {
    double left = kb_field("/proc/meminfo", "MemAvailable:");
    if (left < 0) {
        long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
        left = pages > 0 && size > 0 ? double(pages) * double(size) : 1e300;
    }
    const struct {
        int which;
        const char *usage;
    } limits[] = {{RLIMIT_AS, "VmSize:"}, {RLIMIT_DATA, "VmData:"}};
    for (const auto &l : limits) {
        rlimit rl{};
        if (getrlimit(l.which, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) continue;
        const double used = std::max(0.0, kb_field("/proc/self/status", l.usage));
        left = std::min(left, std::max(0.0, double(rl.rlim_cur) - used));
    }
    return left;
}

growth_guard::growth_guard(const char *purpose) : purpose_(purpose) {
    // A tenth of what is left now stays for the rest of the program (and at least 32 MiB).
    const double left = memory_left();
    reserve_ = std::max(32 * MiB, left / 10);
    next_check_ = std::min(64 * MiB, std::max(1 * MiB, (left - reserve_) / 16));
}

void growth_guard::check() {
    const double left = memory_left();
    if (left < reserve_) out_of_memory(purpose_);
    // Checked again after a sixteenth of the room that remains: often near the end, seldom
    // while there is plenty.
    next_check_ = held_ + std::min(64 * MiB, std::max(1 * MiB, (left - reserve_) / 16));
}

void growth_guard::project(double done, double total) {
    if (!(done > 0) || total <= done) return;
    const double more = held_ / done * (total - done);
    if (more > memory_left() - reserve_) out_of_memory(purpose_);
}
