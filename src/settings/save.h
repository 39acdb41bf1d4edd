// Writing settings, functions and variables as a script that load reads back.
#pragma once
#include <cstdio>
// Each takes ownership of fp (null when the open failed) and closes it.
void save_functions(FILE *fp);
void save_variables(FILE *fp);
void save_set(FILE *fp);
void save_all(FILE *fp);
