// The table of options behind set, show and save: one row per option, naming what each of
// the three commands does with it, so that an option set accepts cannot be missed by save.
#pragma once
#include <array>
#include <cstdio>
#include <span>

struct option_row {
    const char *name = nullptr;  // the option's full name; the saved and shown orders refer to it
    // The keyword forms set accepts ("$" marks the shortest abbreviation); set gets the index
    // of the form that matched, with the cursor still on it.
    std::array<const char *, 4> set_words{};
    void (*set)(int form) = nullptr;
    // The keyword forms show accepts, and what it does with the cursor on the matched one.
    // Without a show routine, show writes a newline and the report, and steps past the word.
    std::array<const char *, 2> show_words{};
    void (*show)() = nullptr;
    void (*report)() = nullptr;        // what "show all" writes for the option
    void (*save)(FILE *fp) = nullptr;  // the option's lines in a saved script
};

// Every row, in the order of set's three option groups. No word matches forms of two rows, so
// the order in which set and show try them changes nothing.
std::span<const option_row> option_rows();
// True when every row with a save writer has exactly one place in the saved order.
bool each_writer_saved_once();
