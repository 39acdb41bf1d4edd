// Shared by the text and binary readers of 3D data: how one read coordinate is checked,
// scaled and stored.
#pragma once

enum { AXIS_3D_X = 0, AXIS_3D_Y = 1, AXIS_3D_Z = 2 };

// Checks v for a logarithmic axis, widens the axis's range when it is autoscaled, and returns
// the value to store (its logarithm on a logarithmic axis).
float store_3d_coord(double v, int axis);
// Whether v (before any logarithm) lies in the axis's range; always true when autoscaled.
bool inside_3d_range(double v, int axis);
