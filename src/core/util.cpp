// Session globals, token predicates and copies, error reports, and the memory and interrupt
// helpers that every layer uses.
#include "core/util.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "core/memory_guard.h"
#include "core/visible.h"

// Keeps one command line as shared state: the text in input_line, token records that point into it
// by start and len, and the cursor c_token. The predicates, copies and captures read that state
// through a bounds-checking lookup, so a parser may look ahead past the last token. Error reports
// print to stderr, marking the column of the token at fault, and leave by throwing command_abort;
// an interrupt poll throws the same type. Memory shortages found ahead of a large request join
// that path through out_of_memory.
char input_line[LINE_CAPACITY + 1];
token_rec token[TOKEN_CAPACITY + 1];
int num_tokens = 0;
int c_token = 0;

int inline_num = 0;
bool interactive = true;
bool noinputfiles = true;
const char *infile_name = nullptr;
std::string script_dir;

std::string data_file_path(const std::string &name) {
    if (name.empty() || name[0] == '/' || script_dir.empty()) return name;
    std::error_code ec;
    // The error_code overload does not throw, so a path that cannot be examined counts as absent.
    // With script_dir "/a", "d.dat" is tried as given, then as "/a/d.dat"; if neither exists the
    // name comes back unchanged.
    if (std::filesystem::exists(name, ec)) return name;
    std::string beside = script_dir + "/" + name;
    if (std::filesystem::exists(beside, ec)) return beside;
    return name;
}
bool screen_ok = false;
FILE *outfile = stdout;
std::string c_dummy_var[DUMMY_LIMIT];
std::string replot_line;
int plot_token = 0;
bool is_3d_plot = false;

volatile int interrupt_pending = 0;

namespace {

// Indices beyond the last token denote the end marker.
const token_rec &tok(int t) {
    // Index num_tokens is valid even with TOKEN_CAPACITY tokens, because the array has one more
    // entry. Negative indices, WITHOUT_CARET among them, land there too.
    if (t < 0 || t > num_tokens) return token[num_tokens];
    return token[t];
}

}  // namespace

bool END_OF_COMMAND() { return c_token >= num_tokens || equals(c_token, ";"); }

bool equals(int t, const char *str) {
    const token_rec &tk = tok(t);
    if (!tk.is_word || tk.len == 0) return false;
    size_t n = std::strlen(str);
    // Comparing lengths first keeps a prefix from matching: the token "plo" does not equal "plot".
    return size_t(tk.len) == n && std::strncmp(&input_line[tk.start], str, n) == 0;
}

// A "$" in str marks where the keyword may be cut short. Against "p$lot", the tokens "p", "pl" and
// "plot" match, while "plx" fails at "o" and "plots" at the terminating zero.
bool almost_equals(int t, const char *str) {
    const token_rec &tk = tok(t);
    if (!tk.is_word || tk.len == 0) return false;
    const char *p = &input_line[tk.start];
    int length = tk.len;
    bool after = false;
    int i = 0, j = 0;
    // Once passed, the "$" has used a position of str but no token character, so the loop needs
    // one more round to compare the token's last character.
    for (; i < length + (after ? 1 : 0); i++) {
        if (str[i] != p[j]) {
            if (str[i] != '$') return false;
            after = true;
            j--;  // compare the same token character with the keyword's next one
        }
        j++;
    }
    return after || str[i] == '$' || str[i] == '\0';
}

bool isstring(int t) {
    const token_rec &tk = tok(t);
    return tk.is_word && tk.len > 0 &&
           (input_line[tk.start] == '\'' || input_line[tk.start] == '"');
}

// Checks its own bounds instead of using tok, so the end marker never counts as a number.
bool isnumber(int t) { return t >= 0 && t < num_tokens && !token[t].is_word; }

bool isletter(int t) {
    const token_rec &tk = tok(t);
    if (!tk.is_word || tk.len == 0) return false;
    char c = input_line[tk.start];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Looks ahead without moving c_token. For "f(x,y)=" t goes from "f" to "x" to "y", then ")" and
// "=" must follow. "f()=" is refused, and the number of parameters is not limited here.
bool is_definition(int t) {
    if (!isletter(t)) return false;
    if (equals(t + 1, "=")) return true;
    if (!equals(t + 1, "(")) return false;
    t += 2;
    for (;;) {
        if (!isletter(t)) return false;
        if (equals(t + 1, ")")) return equals(t + 2, "=");
        if (!equals(t + 1, ",")) return false;
        t += 2;
    }
}

bool chr_in_str(int t, char c) {
    const token_rec &tk = tok(t);
    if (!tk.is_word) return false;
    for (int i = 0; i < tk.len; i++)
        if (input_line[tk.start + i] == c) return true;
    return false;
}

std::string token_text(int t) {
    const token_rec &tk = tok(t);
    return std::string(&input_line[tk.start], size_t(tk.len));
}

std::string token_unquoted(int t) {
    const token_rec &tk = tok(t);
    // Without this test a length below 2 would turn into a huge size_t in the subtraction.
    if (tk.len < 2) return std::string();
    return std::string(&input_line[tk.start + 1], size_t(tk.len - 2));
}

namespace {
// dest must have room for limit + 1 bytes. Longer text is cut silently, and the negative count
// that a quoted copy gets from a token shorter than two characters gives an empty string.
void copy_limited(char *dest, int from, int count, int limit) {
    if (count < 0) count = 0;
    if (count > limit) count = limit;
    std::memcpy(dest, &input_line[from], size_t(count));
    dest[count] = '\0';
}
}  // namespace

void copy_str(char *dest, int t) {
    const token_rec &tk = tok(t);
    copy_limited(dest, tk.start, tk.len, NAME_LIMIT);
}

void quote_str(char *dest, int t) {
    const token_rec &tk = tok(t);
    copy_limited(dest, tk.start + 1, tk.len - 2, NAME_LIMIT);
}

void quotel_str(char *dest, int t) {
    const token_rec &tk = tok(t);
    copy_limited(dest, tk.start + 1, tk.len - 2, LINE_CAPACITY);
}

namespace {
// The span of input_line from the start of token first to the end of token last.
std::string span(int first, int last, int skip_front, int skip_back) {
    const token_rec &a = tok(first);
    const token_rec &b = tok(last);
    // Quotes are dropped by skipping one character at each end: a quoted token at start 5 with len
    // 4 gives from 6 and to 8, its two inner characters.
    int from = a.start + skip_front;
    int to = b.start + b.len - skip_back;  // exclusive
    int end = int(std::strlen(input_line));
    if (to > end) to = end;
    if (from >= to) return std::string();
    return std::string(&input_line[from], size_t(to - from));
}
}  // namespace

void capture(char *dest, int first, int last, size_t room) {
    std::string s = span(first, last, 0, 0);
    // room includes the terminating zero, so 1 yields an empty string. Zero must leave before room
    // - 1 wraps around.
    if (room == 0) return;
    size_t n = s.size() < room - 1 ? s.size() : room - 1;
    std::memcpy(dest, s.data(), n);
    dest[n] = '\0';
}

void m_capture(std::string &dest, int first, int last) { dest = span(first, last, 0, 0); }

void m_quote_capture(std::string &dest, int first, int last) { dest = span(first, last, 1, 1); }

void convert(num_value *v, int t) { *v = tok(t).constant; }

void lower_case(char *s) {
    for (; *s; s++)
        if (*s >= 'A' && *s <= 'Z') *s = char(*s - 'A' + 'a');
}

// Works in place, as out never overtakes s. A run of blanks becomes one space, at the ends of the
// text and inside quotes too.
void squash_spaces(char *s) {
    char *out = s;
    bool in_space = false;
    for (; *s; s++) {
        char c = *s;
        bool sp = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
        if (sp) {
            if (!in_space) *out++ = ' ';
            in_space = true;
        } else {
            *out++ = c;
            in_space = false;
        }
    }
    *out = '\0';
}

// A character that is not found gives the length of s, so instring("abc", 'x') is 3, not -1.
int instring(const char *s, char c) {
    if (!s) return 0;
    const char *p = std::strchr(s, c);
    if (!p || c == '\0') return int(std::strlen(s));
    return int(p - s);
}

namespace {

void report_caret(int t) {
    if (t == WITHOUT_CARET) return;
    // The echo goes to a screen: control bytes are shown, not obeyed, and the caret skips
    // the columns they take there.
    if (!screen_ok) fprintf(stderr, "\n%s%s\n", PROMPT, visible_text(input_line).c_str());
    // Nine blanks, the width of PROMPT, put the caret under the echoed text.
    fputs("         ", stderr);
    const int start = tok(t).start;
    const size_t n = std::strlen(input_line);
    for (size_t i = 0; i < size_t(start) && i < n;) {
        int len;
        // Steps by character, not byte: an ESC shown as "^[" moves the caret two columns, a
        // two-byte UTF-8 letter one. Tabs are copied so that they reach the same tab stops.
        int cols = visible_columns(&input_line[i], n - i, &len);
        if (input_line[i] == '\t')
            fputc('\t', stderr);
        else
            for (int k = 0; k < cols; k++) fputc(' ', stderr);
        i += size_t(len);
    }
    fputs("^\n", stderr);
}

void report_prefix() {
    if (interactive) return;
    if (infile_name)
        fprintf(stderr, "\"%s\", line %d: ", visible_text(infile_name).c_str(), inline_num);
    else
        fprintf(stderr, "line %d: ", inline_num);
}

}  // namespace

void int_error(const char *msg, int t) {
    report_caret(t);
    fputs("         ", stderr);
    report_prefix();
    fprintf(stderr, "%s\n\n", visible_text(msg).c_str());
    throw command_abort{};
}

void int_error(const std::string &msg, int t) { int_error(msg.c_str(), t); }

void os_error(const char *msg, int t) {
    // errno is read first, before formatting or output can change it.
    int err = errno;
    os_error_with(msg, t, strprintf("(%s)", std::strerror(err)));
}

void os_error_with(const char *msg, int t, const std::string &reason) {
    report_caret(t);
    fprintf(stderr, "         %s\n", visible_text(msg).c_str());
    fputs("         ", stderr);
    report_prefix();
    fprintf(stderr, "%s\n\n", reason.c_str());
    throw command_abort{};
}

void os_error(const std::string &msg, int t) { os_error(msg.c_str(), t); }

namespace {

void (*memory_release)() = nullptr;

// Runs when operator new finds no memory: gives back what can be rebuilt, once, then lets
// the next failure throw std::bad_alloc.
void release_on_shortage() {
    // Pointer and handler are cleared before the call, so an allocation failing inside release
    // throws instead of entering here again. Returning normally makes operator new retry.
    void (*release)() = memory_release;
    memory_release = nullptr;
    std::set_new_handler(nullptr);
    if (!release) throw std::bad_alloc();
    release();
}

}  // namespace

// Holds one release at a time: a new registration replaces the last, and after a release has run
// it must be registered again to take effect.
void register_memory_release(void (*release)()) {
    memory_release = release;
    std::set_new_handler(release ? release_on_shortage : nullptr);
}

[[noreturn]] void out_of_memory(const char *purpose) {
    int_error(strprintf("out of memory for %s", purpose), WITHOUT_CARET);
}

void ensure_memory(double bytes, const char *purpose) {
    // Small requests are left to operator new: asking the system costs more than they do.
    if (bytes < double(1 << 26)) return;
    // The size is a double, so a product formed in double cannot wrap to a small number. The
    // system is asked only from 67108864 bytes up.
    if (bytes > memory_left()) out_of_memory(purpose);
}

void check_interrupt() {
    if (!interrupt_pending) return;
    // Cleared before the throw, so one interrupt aborts one command and not the next as well.
    interrupt_pending = 0;
    throw command_abort{true};
}

std::string strprintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[512];
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return std::string();
    // n leaves out the terminating zero: 511 characters still fit in buf, 512 need the second
    // pass.
    if (size_t(n) < sizeof buf) return std::string(buf, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it must be started again.
    va_start(ap, fmt);
    vsnprintf(out.data(), out.size(), fmt, ap);
    va_end(ap);
    out.resize(size_t(n));
    return out;
}
