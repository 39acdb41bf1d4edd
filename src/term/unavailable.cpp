// Rows of the terminal table whose driver was left out of this build.
#include "term/unavailable.h"

#include "core/util.h"
#include "term/term.h"

namespace {

[[noreturn]] void refuse() {
    int_error(strprintf("terminal type '%s' is not available in this build", term_tbl[term].name),
              WITHOUT_CARET);
}

}  // namespace

void unavailable_options() {
    // Leaving option words unread would let them look accepted by whatever follows.
    if (!END_OF_COMMAND())
        int_error(strprintf("options of terminal type '%s' are not available in this build",
                            term_tbl[term].name),
                  c_token);
    term_options.clear();
}

void unavailable_init() { refuse(); }

void unavailable_entry() { refuse(); }
void unavailable_entry(unsigned int, unsigned int) { refuse(); }
void unavailable_entry(int) { refuse(); }
void unavailable_entry(unsigned int, unsigned int, const char *) { refuse(); }
void unavailable_entry(unsigned int, unsigned int, int) { refuse(); }
void unavailable_entry(unsigned int, unsigned int, unsigned int, unsigned int, int) { refuse(); }
