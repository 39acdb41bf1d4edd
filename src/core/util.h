// Session globals, the token array and the utilities every parser uses: token predicates,
// copies, error reports and allocation.
#pragma once
#include <cstddef>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "core/value.h"

constexpr int LINE_CAPACITY = 1024;  // "Input line too long" beyond this
constexpr int TOKEN_CAPACITY = 400;
constexpr int NAME_LIMIT = 50;
constexpr int DUMMY_LIMIT = 3;
constexpr int WITHOUT_CARET = -1;
constexpr const char *PROMPT = "trelvix> ";
constexpr int PROMPT_LEN = 9;

struct token_rec {
    bool is_word = true;
    num_value constant;
    int start = 0;
    int len = 0;
};

// One spare position lets the scanner close an unterminated string on a full line.
extern char input_line[LINE_CAPACITY + 1];
extern token_rec token[TOKEN_CAPACITY + 1];
extern int num_tokens;
extern int c_token;

extern int inline_num;
extern bool interactive;
extern bool noinputfiles;
extern const char *infile_name;  // null when reading standard input
// The directory of the script file being run (absolute), empty at the prompt or on a pipe.
extern std::string script_dir;
// A data file named in a script: the name itself when it exists from the current directory
// (or is absolute, or no script runs), else the same name beside the script when it is
// there, so a script finds the data it is shipped with from any directory.
std::string data_file_path(const std::string &name);
extern bool screen_ok;
extern FILE *outfile;

// Dummy-variable names of the expression being compiled; stored whole (may exceed NAME_LIMIT).
extern std::string c_dummy_var[DUMMY_LIMIT];

// The last plot or splot command, for replot, show and save; plot_token is where its
// keyword stands in the token array.
extern std::string replot_line;
extern int plot_token;
extern bool is_3d_plot;

// Thrown by int_error/os_error after the report is printed, and by the interrupt poll;
// caught only at the command level (and the loader's frames unwind on the way).
struct command_abort {
    bool interrupted = false;
};

// End of command: past the last token, or at ";".
bool END_OF_COMMAND();

bool equals(int t, const char *str);
bool almost_equals(int t, const char *str);
bool isstring(int t);
bool isnumber(int t);
bool isletter(int t);
bool is_definition(int t);
bool chr_in_str(int t, char c);

// The token's characters, whole.
std::string token_text(int t);
// A string token's characters without its quotes, whole.
std::string token_unquoted(int t);

void copy_str(char *dest, int t);    // at most NAME_LIMIT characters
void quote_str(char *dest, int t);   // at most NAME_LIMIT characters
void quotel_str(char *dest, int t);  // at most LINE_CAPACITY characters
void capture(char *dest, int first, int last, size_t room);
void m_capture(std::string &dest, int first, int last);
void m_quote_capture(std::string &dest, int first, int last);
void convert(num_value *v, int t);

void lower_case(char *s);
void squash_spaces(char *s);
int instring(const char *s, char c);

[[noreturn]] void int_error(const char *msg, int t);
[[noreturn]] void int_error(const std::string &msg, int t);
[[noreturn]] void os_error(const char *msg, int t);
[[noreturn]] void os_error(const std::string &msg, int t);
// os_error with the reason given (already in its printed form, e.g. "(exit status 1)").
[[noreturn]] void os_error_with(const char *msg, int t, const std::string &reason);

// Memory. The one way a shortage is reported: "out of memory for <purpose>". A module that
// holds rebuildable memory (the help index) registers its release, which runs once when
// operator new first fails; the failed request is then retried.
[[noreturn]] void out_of_memory(const char *purpose);
// Refuses at once, with out_of_memory(purpose), a request for bytes more than the machine
// can give now (available physical memory, the address-space and data limits): such a
// request would otherwise end in swapping or in the kernel killing the process.
void ensure_memory(double bytes, const char *purpose);
void register_memory_release(void (*release)());
// Runs work; a std::bad_alloc or std::length_error inside it becomes the report
// "out of memory for <purpose>", or, with with_memory_message, the given message whole.
template <typename F>
decltype(auto) with_memory_message(const char *message, F &&work) {
    try {
        return work();
    } catch (const std::bad_alloc &) {
        int_error(message, WITHOUT_CARET);
    } catch (const std::length_error &) { int_error(message, WITHOUT_CARET); }
}
template <typename F>
decltype(auto) with_memory(const char *purpose, F &&work) {
    try {
        return work();
    } catch (const std::bad_alloc &) { out_of_memory(purpose); } catch (const std::length_error &) {
        out_of_memory(purpose);
    }
}

// Interrupt: the SIGINT handler only sets this flag; long loops call check_interrupt.
extern volatile int interrupt_pending;
// Throws command_abort{true} when pending; the recovery point ends the picture.
void check_interrupt();

// printf into a std::string (message building).
std::string strprintf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
