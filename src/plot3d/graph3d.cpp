// Placeholder until the 3D renderer is written.
#include "plot3d/plot3d.h"
#include "shell/util.h"

void do_3dplot(surface_plot *, int, double, double, double, double, double, double)
{
    int_error("3D drawing is not available yet", WITHOUT_CARET);
}
