#include "shell/plot.h"
int main(int argc, char **argv) { return trelvix_main(argc, argv); }
