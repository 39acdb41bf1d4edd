// The optional libraries (Xlib for the screen terminals, Cairo for png, svg and pdf) are
// opened when a picture first needs them, so that a session that never uses them does not
// pay for loading them and everything they depend on at start-up.
#pragma once
#include <initializer_list>
#include <string>

// Opens the first of names that loads (kept open for the rest of the session); null with
// *why saying why when none does.
void *open_library(std::initializer_list<const char *> names, std::string *why);

// Looks up every symbol of a table of entries in lib; false with *why naming the first one
// missing. Each entry is the symbol's name and where to store its address.
struct library_entry {
    const char *name;
    void **address;
};
bool load_entries(void *lib, std::initializer_list<library_entry> entries, std::string *why);
