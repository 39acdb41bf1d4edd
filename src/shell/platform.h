// The operating-system services the shell needs, behind one small layer.
#pragma once
#include <string>

bool platform_stdin_is_tty();
// Installs the SIGINT handler (sets interrupt_pending; system calls are not restarted).
void platform_install_interrupt();
bool platform_chdir(const std::string &dir);
// The directory the running program was started from, symbolic links resolved
// (/proc/self/exe); empty when the system does not tell.
std::string platform_program_dir();
std::string platform_getcwd();

// Runs a command line through /bin/sh. Returns true on exit status 0; otherwise fills
// why with the reason: a system error text, "(exit status N)" or "(killed by signal N)".
bool platform_system(const std::string &cmd, std::string &why);
// Starts the interactive shell and waits for it; false (errno set) if it could not start.
bool platform_spawn_shell(const std::string &program);
// Sleeps, returning early when an interrupt arrives.
void platform_sleep(long seconds);
