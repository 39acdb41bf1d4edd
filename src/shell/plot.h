// Start-up, the command loop and its single recovery point.
#pragma once

int trelvix_main(int argc, char **argv);
// Reads and executes one logical line from standard input; true when the session ends.
bool com_line();
// Assembles one logical line into input_line; true at end of input.
bool read_line(const char *prompt);
// Executes input_line; true when exit or quit ran.
bool do_line();
void load_rcfile();
[[noreturn]] void done(int status);
