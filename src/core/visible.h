// Text that reaches a terminal shows its control bytes instead of obeying them: a title
// holding ESC ] 0 ; ... BEL must not retitle the window or move the cursor. Control bytes
// take the caret form (ESC is "^[", DEL "^?"), C1 controls the "M-" form of their low seven
// bits (U+009B is "M-^["), written as UTF-8 or as a lone byte. Everything else, UTF-8 text
// included, passes unchanged.
#pragma once
#include <string>
#include <string_view>

// keep_layout: tab and newline pass (reports that are laid out with them); without it they
// are shown too (a cell of the dumb page is one column).
std::string visible_text(std::string_view s, bool keep_layout = true);

// The columns that the character at s (of n bytes left) takes once made visible, and its
// length in bytes in *length: what a caret under a shown line must skip.
int visible_columns(const char *s, size_t n, int *length);
