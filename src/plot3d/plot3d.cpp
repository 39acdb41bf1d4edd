// Surfaces are not built yet; the command says so rather than pretending to plot.
#include "plot3d/plot3d.h"
#include "shell/util.h"
void plot3drequest() { int_error("splot is not available in this version", c_token); }
