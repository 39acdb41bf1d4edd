// The entry point; everything else starts in the command shell.
#include "shell/plot.h"
int main(int argc, char **argv) { return trelvix_main(argc, argv); }
