// Small helpers that every layer uses, written once.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>

struct file_closer {
    void operator()(FILE *f) const { std::fclose(f); }
};
// A stdio stream closed when it goes out of scope.
using file_ptr = std::unique_ptr<FILE, file_closer>;

// v lies in the closed interval between a and b, in either order.
inline bool between(double v, double a, double b) {
    return a <= b ? (a <= v && v <= b) : (b <= v && v <= a);
}

// v is finite and survives conversion to a single-precision point coordinate.
inline bool fits_float(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

// Releases a singly linked list held through unique_ptr `next` members one record at a time,
// so that a long list cannot overflow the stack with nested destructors.
template <class T>
void release_list(std::unique_ptr<T> &head) {
    std::unique_ptr<T> p = std::move(head);
    while (p) p = std::move(p->next);
}
