// Writing settings, functions and variables as a script that load reads back.
#pragma once
#include <string>
// Each replaces the file at path whole, or reports why it could not and leaves it as it was.
void save_functions(const std::string &path);
void save_variables(const std::string &path);
void save_set(const std::string &path);
void save_all(const std::string &path);
