// Table output: every point of the running command's curves as a line of text.
#include <algorithm>
#include <cstdio>

#include "core/util.h"
#include "plot2d/plot.h"
#include "term/numtext.h"

// Walks the curve list from first_plot and writes a header line, one line per point and a closing
// blank line for each curve to outfile, which is flushed once at the end.
void print_table() {
    int curve = 0;
    for (curve_plot *cp = first_plot.get(); cp; cp = cp->next.get(), curve++) {
        std::fprintf(outfile, "Curve %d, %d points\n", curve, cp->count);
        for (int i = 0; i < cp->count; i++) {
            if ((i & 1023) == 0) check_interrupt();
            const plot_point &p = cp->points[static_cast<size_t>(i)];
            // "%c x=%g y=%g\n"
            char line[96];
            // copy_n returns the place after the literal, so each put_g continues where the last
            // text ended.
            char *e = line;
            *e++ = p.state == in_range ? 'i' : p.state == out_of_range ? 'o' : 'u';
            e = put_g(std::copy_n(" x=", 3, e), static_cast<double>(p.x));
            e = put_g(std::copy_n(" y=", 3, e), static_cast<double>(p.y));
            *e++ = '\n';
            put_text(outfile, line, e);
        }
        std::fputc('\n', outfile);
    }
    std::fflush(outfile);
}
