// On-line help from the help file.
#pragma once
#include <string>

// The help command; the cursor stands just past "help" or "?".
void do_help();

// Releases the index read from the help file; the next help command reads it again.
void FreeHelp();

// The help file: TVXHELP when set, else the first of ./trelvix.gih, the build tree's copy and
// the installed copy that exists (plain "trelvix.gih" when none does, for the report).
std::string help_file_name();

// Looks keyword up in file and prints its entry; 0 found, 1 not found, -1 file unreadable
// (errno says why). An abbreviation is replaced by the full key. *subtopics in: list only the
// subtopics; out: whether the entry has any.
int help(std::string &keyword, const std::string &file, bool *subtopics);
