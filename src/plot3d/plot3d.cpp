// The splot command and the surface records.
#include "plot3d/plot3d.h"

#include <new>

#include "shell/util.h"

std::unique_ptr<surface_plot> first_3dplot;

namespace {

template <class T> void unlink_iteratively(std::unique_ptr<T> &head)
{
    std::unique_ptr<T> p = std::move(head);
    while (p) {
        std::unique_ptr<T> n = std::move(p->next);
        p.reset();
        p = std::move(n);
    }
}

}  // namespace

iso_curve::~iso_curve() { unlink_iteratively(next); }
contour_line::~contour_line() { unlink_iteratively(next); }
surface_plot::~surface_plot() { unlink_iteratively(next); }

std::unique_ptr<iso_curve> iso_alloc(int num)
{
    std::unique_ptr<iso_curve> ip(new (std::nothrow) iso_curve);
    if (!ip) int_error("out of memory for iso curve", WITHOUT_CARET);
    if (num > 0) iso_extend(ip.get(), num);
    return ip;
}

void iso_extend(iso_curve *ip, int num)
{
    if (num == ip->capacity) return;
    if (num > MAX_CURVE_POINTS) int_error("Array index must be less than 32k in msdos", WITHOUT_CARET);
    if (num < 1) {
        std::vector<plot_point>().swap(ip->points);
        ip->capacity = 0;
        ip->count = 0;
        return;
    }
    try {
        ip->points.resize(static_cast<size_t>(num));
    } catch (const std::bad_alloc &) {
        int_error(ip->capacity == 0 ? "out of memory for iso curve points"
                                    : "No memory available for expanding curve points",
                  WITHOUT_CARET);
    }
    ip->capacity = num;
    if (ip->count > num) ip->count = num;
}

void iso_free(std::unique_ptr<iso_curve> &ip)
{
    // Only this curve: the rest of the list moves up into its place.
    if (!ip) return;
    std::unique_ptr<iso_curve> rest = std::move(ip->next);
    ip = std::move(rest);
}

namespace {

void build_iso_list(surface_plot *sp, int num_samp_1, int num_iso_1, int num_samp_2,
                    int num_iso_2)
{
    if (num_iso_2 < 1 || num_samp_1 < 1) return;
    for (int i = 0; i < num_iso_1; i++) {
        std::unique_ptr<iso_curve> ic = iso_alloc(num_samp_2);
        ic->next = std::move(sp->iso_curves);
        sp->iso_curves = std::move(ic);
    }
    for (int i = 0; i < num_iso_2; i++) {
        std::unique_ptr<iso_curve> ic = iso_alloc(num_samp_1);
        ic->next = std::move(sp->iso_curves);
        sp->iso_curves = std::move(ic);
    }
}

}  // namespace

std::unique_ptr<surface_plot> sp_alloc(int num_samp_1, int num_iso_1, int num_samp_2,
                                       int num_iso_2)
{
    std::unique_ptr<surface_plot> sp(new (std::nothrow) surface_plot);
    if (!sp) int_error("out of memory for surface", WITHOUT_CARET);
    build_iso_list(sp.get(), num_samp_1, num_iso_1, num_samp_2, num_iso_2);
    return sp;
}

void sp_replace(surface_plot *sp, int num_samp_1, int num_iso_1, int num_samp_2, int num_iso_2)
{
    sp->iso_curves.reset();
    build_iso_list(sp, num_samp_1, num_iso_1, num_samp_2, num_iso_2);
}

void sp_free(std::unique_ptr<surface_plot> &sp) { sp.reset(); }

void plot3drequest() { int_error("splot is not available in this version", c_token); }
