// placeholder until show lands
#include "settings/setshow.h"
#include "shell/util.h"
void show_command() { int_error("show not available", c_token); }
void show_version() {}
