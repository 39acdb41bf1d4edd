// Table output: every point of the running command's curves as a line of text.
#include <cstdio>

#include "core/util.h"
#include "plot2d/plot.h"

void print_table() {
    int curve = 0;
    for (curve_plot *cp = first_plot.get(); cp; cp = cp->next.get(), curve++) {
        std::fprintf(outfile, "Curve %d, %d points\n", curve, cp->count);
        for (int i = 0; i < cp->count; i++) {
            if ((i & 1023) == 0) check_interrupt();
            const plot_point &p = cp->points[static_cast<size_t>(i)];
            char c = p.state == in_range ? 'i' : p.state == out_of_range ? 'o' : 'u';
            std::fprintf(outfile, "%c x=%g y=%g\n", c, static_cast<double>(p.x),
                         static_cast<double>(p.y));
        }
        std::fputc('\n', outfile);
    }
    std::fflush(outfile);
}
