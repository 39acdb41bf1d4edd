// Placeholder until gridding of scattered data is written.
#include "plot3d/plot3d.h"
#include "shell/util.h"

void grid_nongrid_data(surface_plot *)
{
    int_error("dgrid3d gridding is not available yet", WITHOUT_CARET);
}
