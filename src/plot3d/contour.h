// Contour lines of grid surfaces: the chain smoothing is exposed so that it can be checked on
// chains of known shape, apart from the tracing that produces them.
#pragma once
#include <memory>
#include <vector>

#include "plot3d/plot3d.h"

struct cntr_struct {
    double x, y;
};

// Emits one traced chain as contour lines at level z, smoothed by kind (0 linear, 1 cubic
// spline, 2 B-spline of the given order) with points per segment; the lines are pushed at
// the head of *list, in the way contour() builds its result.
void contour_chain_lines(const std::vector<cntr_struct> &chain, bool closed, double z, int kind,
                         int points, int order, std::unique_ptr<contour_line> *list);
