// Placeholder until contour generation is written.
#include "plot3d/plot3d.h"
#include "shell/util.h"

std::unique_ptr<contour_line> contour(int, iso_curve *, int, int, int, int, int, const double *)
{
    int_error("contours are not available yet", WITHOUT_CARET);
}
