// The line editor's history kept across interactive sessions, in a file.
#pragma once
#include <string>

// Most lines the history file keeps: the newest ones.
constexpr size_t HISTORY_FILE_LIMIT = 1000;

// The history file: TVXHISTORY when set (empty: none), else ~/.trelvix_history; empty when
// there is none (also when HOME is unset or empty).
std::string history_file_name();

// Loads the file's lines into the history, once per run; a missing or unreadable file
// gives an empty history, silently.
void history_load();

// Writes the newest HISTORY_FILE_LIMIT lines back, if the history was loaded: into a
// temporary file beside it, renamed over it, so a crash or a full disk never leaves half
// a file. A failure is reported as a warning; nothing else changes.
void history_save();
