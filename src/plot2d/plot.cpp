// placeholder until 2D plotting lands
#include "plot2d/plot.h"
#include "shell/util.h"
std::string replot_line;
int plot_token = 0;
void plotrequest() { int_error("plot not available", c_token); }
void replotrequest() { int_error("plot not available", c_token); }
