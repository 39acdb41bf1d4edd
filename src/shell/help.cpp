// placeholder until help lands
#include "shell/help.h"
#include "shell/util.h"
void do_help() { int_error("help not available", c_token); }
void FreeHelp() {}
