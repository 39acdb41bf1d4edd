// Work whose memory grows with its input (a stream that may never end, a count of contour
// levels) stops with "out of memory for <purpose>" while the machine still has room, instead
// of ending in swapping or in the kernel killing the process. No fixed cap: the bound is what
// the machine and the process limits leave.
#pragma once

// Bytes this process can still take without swapping: the memory the system calls available,
// and what the address-space and data limits leave above the process's present size.
double memory_left();

class growth_guard {
public:
    explicit growth_guard(const char *purpose);
    // Counts bytes more held by the work; now and then compares what is left with the reserve
    // kept for the rest of the program, and refuses (int_error) below it.
    void add(double bytes) {
        held_ += bytes;
        if (held_ >= next_check_) check();
    }

    // After done of total like steps: refuses at once when total steps at the rate so far
    // would not fit, so a request far beyond the machine fails now, not when memory is gone.
    void project(double done, double total);

private:
    void check();
    const char *purpose_;
    double held_ = 0, next_check_ = 0, reserve_ = 0;
};
