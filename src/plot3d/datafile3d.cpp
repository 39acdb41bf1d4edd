// Placeholder until the 3D data reader is written.
#include "plot3d/plot3d.h"
#include "shell/util.h"

bool more_data_fp = false;

void get_3ddata(surface_plot *)
{
    more_data_fp = false;
    int_error("3D data files are not available yet", c_token);
}
