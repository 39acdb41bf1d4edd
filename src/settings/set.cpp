// placeholder until the settings land
#include "settings/setshow.h"
#include "shell/util.h"
void set_command() { int_error("set not available", c_token); }
