// Start-up, the read-dispatch loop and the one recovery point: every error report and
// every interrupt unwinds to the catch blocks here as a command_abort.
#include "shell/plot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/util.h"
#include "core/version.h"
#include "expr/eval.h"
#include "expr/scanner.h"
#include "settings/setshow.h"
#include "shell/command.h"
#include "shell/history.h"
#include "shell/misc.h"
#include "shell/platform.h"
#include "shell/readline.h"
#include "term/term.h"

namespace {

// Interactive reading through the line editor; null at the editor's end of input.
const char *rlgets(char *dest, int n, const char *prompt, bool *too_long) {
    static std::string line;
    line.clear();
    *too_long = false;
    if (!readline(interactive ? prompt : "", line)) return nullptr;
    if (!line.empty()) add_history(line);
    size_t cut = line.find_first_of("\r\n");
    if (cut != std::string::npos) line.resize(cut);
    if (line.size() > size_t(n)) {
        *too_long = true;
        line.resize(size_t(n));
    }
    std::memcpy(dest, line.data(), line.size());
    dest[line.size()] = '\0';
    return dest;
}

// A failed line: a picture it cut short is ended (an interrupt, or an error or memory
// shortage in the middle of drawing); unwind the loads; a batch run over script files ends
// here.
void recover(bool interrupted) {
    // A driver that fails while ending the picture has reported why; the recovery goes on.
    try {
        term_end_interrupted_picture();
    } catch (const command_abort &) {
    } catch (const std::bad_alloc &) {
        fputs("         out of memory\n\n", stderr);
    }
    if (interrupted) fputc('\n', stderr);
    load_file_error();
    if (!interactive && !noinputfiles) done(1);
}

// The recovery point: runs one unit of work; every error report, interrupt and memory
// shortage that escapes it ends here.
template <typename F>
void protected_call(F &&work) {
    try {
        work();
        // A picture or table that could not be written is this command's failure.
        term_check_output();
    } catch (const command_abort &abort) {
        recover(abort.interrupted);
    } catch (const std::bad_alloc &) {
        fputs("         out of memory\n\n", stderr);
        recover(false);
    }
}

}  // namespace

bool read_line(const char *prompt) {
    // A Ctrl-C that came while a short command ran was never polled; it ends that command's
    // line here, as it would have at once, before the read blocks.
    check_interrupt();
    int start = 0;
    const bool in_editor = interactive;
    for (;;) {
        int last;
        if (in_editor) {
            bool too_long;
            input_line[start] = '\0';
            rlgets(&input_line[start], LINE_CAPACITY - 1 - start, start == 0 ? prompt : "> ",
                   &too_long);
            if (input_line[start] == 26) {
                fputc('\n', stderr);
                input_line[start] = '\0';
                inline_num++;
                if (start > 0) return false;
                fputc('\n', stderr);
                return true;
            }
            inline_num++;
            if (too_long) int_error("Input line too long", WITHOUT_CARET);
            last = int(std::strlen(input_line)) - 1;
            if (last < 0) last = 0;
        } else {
            line_read r = read_physical_line(stdin, start, true);
            if (r == line_read::end_of_file) {
                inline_num++;
                return start == 0;
            }
            // A last line without a newline still counts, so its errors name it.
            inline_num++;
            if (r == line_read::too_long) int_error("Input line too long", WITHOUT_CARET);
            last = int(std::strlen(input_line)) - 1;
            if (last < 0) last = 0;
        }
        if (input_line[last] == '\\') {
            start = last;
            continue;
        }
        return false;
    }
}

bool do_line() {
    if (input_line[0] == '!') {
        do_system();
        fputs("!\n", stderr);
        return false;
    }
    num_tokens = 0;
    num_tokens = scanner(input_line);
    c_token = 0;
    while (c_token < num_tokens) {
        const bool quit = command();
        // A picture or table that could not be written fails its own command.
        term_check_output();
        if (quit) return true;
        if (c_token < num_tokens) {
            if (equals(c_token, ";"))
                c_token++;
            else
                int_error("';' expected", c_token);
        }
    }
    return false;
}

bool com_line() {
    if (read_line(PROMPT)) return true;
    screen_ok = interactive;
    return do_line();
}

void load_rcfile() {
    std::string prefix;
    const char *dir = getenv("TRELVIX");
    if (dir) {
        prefix = dir;
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    }
    std::string name = "trelvix.ini";
    FILE *fp = fopen(name.c_str(), "r");
    if (!fp && dir) {
        name = prefix + "trelvix.ini";
        fp = fopen(name.c_str(), "r");
    }
    if (fp) load_file(fp, name.c_str());
}

void done(int status) {
    history_save();
    if (!term_close_output()) status = 1;
    std::exit(status);
}

namespace {

const char *const USAGE_LINE = "Usage: trelvix [--help] [--version] [--] [FILE | -]...\n";

void print_usage(FILE *to) {
    std::fputs(USAGE_LINE, to);
    std::fputs(
        "Plots functions and data. Runs the command scripts FILE in turn and exits; with no\n"
        "FILE, reads commands from standard input (with line editing and history at a\n"
        "terminal).\n"
        "\n"
        "  -          read commands from standard input at this point, as a session:\n"
        "             errors are reported and reading goes on; at its end the next FILE runs\n"
        "  --         the arguments that follow are files, even when they begin with '-'\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Environment: TRELVIX (init file directory), TVXTERM (terminal), TVXHELP (help\n"
        "file), TVXHISTORY (history file, empty for none), SHELL. See trelvix(1).\n",
        to);
}

enum class args_verdict { run, help, version, bad };

// Options first and alone; every other argument is a script file, or "-" for standard input.
args_verdict parse_arguments(int argc, char **argv, std::vector<std::string> &files,
                             std::string &bad) {
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--help") {
            return args_verdict::help;
        } else if (options && arg == "--version") {
            return args_verdict::version;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            bad = arg;
            return args_verdict::bad;
        } else {
            files.push_back(arg);
        }
    }
    return args_verdict::run;
}

// The command loop on standard input; interactive at a terminal, with the history file.
void run_session() {
    if (interactive) history_load();
    bool quit = false;
    while (!quit) protected_call([&] { quit = com_line(); });
}

// "-" among the files: a session on standard input in the middle of a batch run. Errors
// there are reported and reading goes on, as in any session; its end (end of input, exit
// or quit) goes on with the next file.
void run_stdin_argument() {
    noinputfiles = true;
    interactive = platform_stdin_is_tty();
    run_session();
    interactive = false;
    noinputfiles = false;
}

}  // namespace

int trelvix_main(int argc, char **argv) {
    std::vector<std::string> files;
    std::string bad;
    switch (parse_arguments(argc, argv, files, bad)) {
    case args_verdict::help: print_usage(stdout); return 0;
    case args_verdict::version:
        std::printf("trelvix %s patchlevel %s\n", version_text, patchlevel_text);
        return 0;
    case args_verdict::bad:
        std::fprintf(stderr, "trelvix: unknown option '%s'\n", bad.c_str());
        std::fputs(USAGE_LINE, stderr);
        return 2;
    case args_verdict::run: break;
    }

    setvbuf(stderr, nullptr, _IONBF, 0);
    term_open_standard_output();
    udv_pi.name = "pi";
    udv_pi.is_undefined = false;
    Gcomplex(&udv_pi.value, PI_VALUE, 0.0);

    interactive = false;
    init_terminal();
    interactive = platform_stdin_is_tty();
    if (!files.empty()) {
        noinputfiles = false;
        interactive = false;
    } else {
        noinputfiles = true;
    }
    if (interactive) show_version();

    protected_call([] {
        platform_install_interrupt();
        load_rcfile();
        if (interactive && term != 0)
            fprintf(stderr, "\nTerminal type set to '%s'\n", current_term().name);
    });

    if (!noinputfiles) {
        for (const std::string &file : files) {
            if (file == "-") {
                run_stdin_argument();
                continue;
            }
            protected_call([&] {
                c_token = WITHOUT_CARET;
                errno = 0;
                FILE *fp = fopen(file.c_str(), "r");
                load_file(fp, file.c_str());
            });
        }
    } else {
        run_session();
    }
    history_save();
    return term_close_output() ? 0 : 1;
}
