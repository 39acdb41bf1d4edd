// Global plot settings and the set and show commands.
#pragma once
void set_command();
void show_command();
void show_version();
