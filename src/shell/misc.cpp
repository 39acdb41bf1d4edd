// Script loading with its stack of open files, shell escapes and pause.
#include "shell/misc.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "shell/platform.h"
#include "shell/plot.h"

namespace {

struct load_frame {
    FILE *file;
    std::string name;  // the frame owns the name that infile_name points at
    const char *saved_name;
    bool saved_interactive;
    int saved_line_num;
    std::string saved_script_dir;
};

// The directory of a script, absolute, so a later "cd" does not change it.
std::string directory_of(const std::string &name) {
    size_t slash = name.rfind('/');
    std::string dir = slash == std::string::npos ? "." : name.substr(0, slash == 0 ? 1 : slash);
    if (dir[0] == '/') return dir;
    std::string cwd = platform_getcwd();
    return cwd.empty() ? dir : cwd + "/" + dir;
}

// A list, not a vector: infile_name points into a frame, which must not move.
std::list<load_frame> lf_stack;

void lf_push(FILE *fp, const char *name) {
    lf_stack.push_back(
        {fp, name ? name : "", infile_name, interactive, inline_num, script_dir});
}

bool lf_pop() {
    if (lf_stack.empty()) return false;
    load_frame &f = lf_stack.back();
    if (f.file) fclose(f.file);
    infile_name = f.saved_name;
    interactive = f.saved_interactive;
    inline_num = f.saved_line_num;
    script_dir = f.saved_script_dir;
    lf_stack.pop_back();
    return true;
}

}  // namespace

FILE *lf_top() { return lf_stack.empty() ? nullptr : lf_stack.back().file; }

void load_file_error() {
    while (lf_pop()) {}
}

line_read read_physical_line(FILE *fp, int start, bool consume_rest) {
    // The room holds the text and the terminator; a newline takes one position of it.
    const int room = LINE_CAPACITY - start;
    int n = 0;
    bool any = false, newline = false, too_long = false;
    long long dropped = 0;
    for (;;) {
        errno = 0;
        int c = getc(fp);
        if (c == EOF) {
            if (ferror(fp) && errno == EINTR) {
                clearerr(fp);
                check_interrupt();
                continue;
            }
            break;
        }
        any = true;
        if (c == '\n') {
            newline = true;
            break;
        }
        if (n < room) {
            if (n < room - 1) input_line[start + n] = char(c);
            n++;
        } else {
            // Past the room: the line is too long whatever follows.
            too_long = true;
            if (!consume_rest) break;
            if ((++dropped & 0xffff) == 0) check_interrupt();
        }
    }
    if (newline && n > 0 && n <= room - 1 && input_line[start + n - 1] == '\r')
        n--;  // text files from DOS
    if (too_long || n + (newline ? 1 : 0) > room - 1) {
        input_line[start] = '\0';
        return line_read::too_long;
    }
    input_line[start + n] = '\0';
    return any ? line_read::ok : line_read::end_of_file;
}

void load_file(FILE *fp, const char *name) {
    // A directory opens for reading on Linux, then reads as nothing: refuse it as unopenable.
    struct stat st {};
    if (fp && fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(fp);
        fp = nullptr;
        errno = EISDIR;
    }
    if (fp && lf_stack.size() >= size_t(LOAD_DEPTH_LIMIT)) {
        fclose(fp);
        fp = nullptr;
        errno = EMFILE;
    }
    int err = errno;
    lf_push(fp, name);
    if (!fp) {
        errno = err;
        os_error(strprintf("Cannot open load file '%s'", name), c_token);
    }
    interactive = false;
    inline_num = 0;
    infile_name = lf_stack.back().name.c_str();
    script_dir = directory_of(lf_stack.back().name);
    bool more = true;
    while (more) {
        check_interrupt();
        int start = 0;
        for (;;) {
            // The error abandons the file, so the rest of an overlong line need not be read.
            line_read r = read_physical_line(fp, start, false);
            if (r == line_read::end_of_file) {
                more = false;
                break;
            }
            inline_num++;
            if (r == line_read::too_long) int_error("Input line too long", WITHOUT_CARET);
            int len = int(std::strlen(input_line));
            if (len > 0 && input_line[len - 1] == '\\') {
                start = len - 1;
                continue;
            }
            break;
        }
        if (input_line[0] != '\0') {
            screen_ok = false;
            do_line();
        }
    }
    lf_pop();
}

void load_command() {
    c_token++;
    if (!isstring(c_token)) int_error("expecting filename", c_token);
    std::string name = token_unquoted(c_token);
    errno = 0;
    FILE *fp = fopen(name.c_str(), "r");
    load_file(fp, name.c_str());
    c_token = num_tokens = 0;
}

void reread_command() {
    FILE *fp = lf_top();
    if (fp) {
        rewind(fp);
        inline_num = 0;  // errors then name the line of the file, not a running count
    }
    c_token++;
}

void pause_command() {
    c_token++;
    double t = std::trunc(real_expression());
    long secs = 0;
    if (t < 0)
        secs = -1;
    else if (t > 0)
        secs = t > 1e9 ? 1000000000L : long(t);
    bool message = false;
    if (!END_OF_COMMAND()) {
        if (!isstring(c_token)) int_error("expecting string", c_token);
        std::string text = token_unquoted(c_token);
        if (text.size() > size_t(LINE_CAPACITY)) text.resize(LINE_CAPACITY);
        fputs(text.c_str(), stderr);
        message = true;
        c_token++;
    }
    if (secs < 0) {
        for (;;) {
            errno = 0;
            int c = getchar();
            if (c == EOF) {
                if (ferror(stdin) && errno == EINTR) {
                    clearerr(stdin);
                    check_interrupt();
                    continue;
                }
                break;
            }
            if (c == '\n') break;
        }
    } else if (secs > 0) {
        platform_sleep(secs);
        check_interrupt();
    }
    if (message && secs >= 0) fputc('\n', stderr);
    screen_ok = false;
}

void do_system() {
    std::string why;
    if (!platform_system(&input_line[1], why)) os_error_with("system() failed", WITHOUT_CARET, why);
}

void do_shell() {
    const char *prog = getenv("COMSPEC");
    if (!prog || !*prog) prog = getenv("SHELL");
    if (!prog || !*prog) prog = "/bin/sh";
    errno = 0;
    if (!platform_spawn_shell(prog)) os_error("unable to spawn shell", WITHOUT_CARET);
    screen_ok = false;
    c_token++;
}
