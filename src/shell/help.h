// On-line help from the help file.
#pragma once
void do_help();
void FreeHelp();
