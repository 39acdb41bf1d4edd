// The command dispatcher: the keyword table in its order, and the small commands (print,
// clear, replot, cd, pwd, save's file argument) that need no module of their own.
#include "shell/command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/util.h"
#include "core/visible.h"
#include "expr/eval.h"
#include "expr/scanner.h"
#include "plot2d/plot.h"
#include "plot3d/plot3d.h"
#include "settings/save.h"
#include "settings/setshow.h"
#include "shell/help.h"
#include "shell/misc.h"
#include "shell/platform.h"
#include "term/term.h"

namespace {

// Steps over the keyword first, so const_express starts at the expression; the value goes to
// standard error, behind a tab.
void print_command() {
    c_token++;
    num_value v;
    const_express(&v);
    fputc('\t', stderr);
    disp_value(stderr, &v);
    fputc('\n', stderr);
    // The output has scrolled the typed line away, so a later error must echo it again.
    screen_ok = false;
}

void clear_command() {
    // The terminal is set up on first use only; term_init keeps a second clear from repeating it.
    if (!term_init) {
        current_term().init();
        term_init = true;
    }
    // Entering graphics and going straight back to text, with nothing drawn between, is what
    // yields the empty page.
    current_term().graphics();
    current_term().text();
    fflush(outfile);
    screen_ok = false;
    c_token++;
}

// The file argument of save: the string's contents name the file.
std::string open_save_file() {
    // Nothing is opened here and c_token stays on the string, so each caller must step past it.
    if (!isstring(c_token)) int_error("expecting filename", c_token);
    return token_unquoted(c_token);
}

void save_command() {
    c_token++;
    if (almost_equals(c_token, "f$unctions")) {
        c_token++;
        save_functions(open_save_file());
    } else if (almost_equals(c_token, "v$ariables")) {
        c_token++;
        save_variables(open_save_file());
    } else if (almost_equals(c_token, "s$et")) {
        c_token++;
        save_set(open_save_file());
    } else if (isstring(c_token)) {
        save_all(open_save_file());
    } else {
        int_error("filename or keyword 'functions', 'variables', or 'set' expected", c_token);
    }
    // Every branch that gets here has left c_token on the file name, so one step serves all four
    // forms.
    c_token++;
}

void cd_command() {
    c_token++;
    if (!isstring(c_token)) int_error("expecting directory name", c_token);
    std::string dir = token_unquoted(c_token);
    // c_token moves on only after success, so the error still points at the directory name.
    if (!platform_chdir(dir)) int_error("Can't change to this directory", c_token);
    c_token++;
}

void pwd_command() {
    std::string dir = platform_getcwd();
    // A directory name may hold any byte but the slash: shown, not obeyed by the screen.
    fprintf(stderr, "%s\n", visible_text(dir).c_str());
    c_token++;
}

// replot: the last plot command with the new items appended, run again.
void replotrequest() {
    if (equals(c_token, "[")) int_error("cannot set range with replot", c_token);
    if (!END_OF_COMMAND()) {
        std::string rest;
        m_capture(rest, c_token, num_tokens - 1);
        // Tested before replot_line changes, so a refused replot leaves the stored line intact:
        // 1000 stored characters plus 24 new ones make 1024 and are refused.
        if (rest.size() + replot_line.size() > 1023)
            int_error("plot line too long with replot arguments", c_token);
        replot_line += ",";
        replot_line += rest;
    }
    // copy writes no terminator, and n can equal LINE_CAPACITY, so input_line needs one element
    // more than that for the zero.
    size_t n = std::min(replot_line.size(), static_cast<size_t>(LINE_CAPACITY));
    replot_line.copy(input_line, n);
    input_line[n] = '\0';
    screen_ok = false;
    // The token numbers must describe the rebuilt line before the parser runs. Token 0 is then its
    // plot keyword and parsing starts at 1, just as command() leaves them for a typed plot.
    num_tokens = scanner(input_line);
    plot_token = 0;
    c_token = 1;
    if (is_3d_plot)
        plot3drequest();
    else
        plotrequest();
}

}  // namespace

bool command() {
    for (auto &d : c_dummy_var) d.clear();

    // Tested ahead of the keywords, so a definition wins even if its name also reads as a command.
    if (is_definition(c_token)) {
        define();
    } else if (almost_equals(c_token, "h$elp") || equals(c_token, "?")) {
        c_token++;
        do_help();
    } else if (equals(c_token, "test")) {
        c_token++;
        test_term();
    } else if (almost_equals(c_token, "scr$eendump")) {
        c_token++;
        fputs("screendump not implemented\n", stderr);
    } else if (almost_equals(c_token, "pa$use")) {
        pause_command();
    } else if (almost_equals(c_token, "pr$int")) {
        // print_command steps over its own keyword, as clear, save, cd and pwd do; help and the
        // plot commands expect c_token already moved.
        print_command();
    } else if (almost_equals(c_token, "p$lot")) {
        // Keeps the keyword's index while moving on: a plot at token 4 gives plot_token 4 and
        // c_token 5.
        plot_token = c_token++;
        plotrequest();
    } else if (almost_equals(c_token, "sp$lot")) {
        plot_token = c_token++;
        plot3drequest();
    } else if (almost_equals(c_token, "rep$lot")) {
        // Without this check, replotrequest would scan an empty line or one that starts with a
        // comma.
        if (replot_line.empty()) int_error("no previous plot", c_token);
        c_token++;
        replotrequest();
    } else if (almost_equals(c_token, "se$t")) {
        set_command();
    } else if (almost_equals(c_token, "sh$ow")) {
        show_command();
    } else if (almost_equals(c_token, "cl$ear")) {
        clear_command();
    } else if (almost_equals(c_token, "she$ll")) {
        do_shell();
        screen_ok = false;
    } else if (almost_equals(c_token, "sa$ve")) {
        save_command();
    } else if (almost_equals(c_token, "l$oad")) {
        load_command();
    } else if (almost_equals(c_token, "rer$ead")) {
        reread_command();
    } else if (equals(c_token, "cd")) {
        cd_command();
    } else if (equals(c_token, "pwd")) {
        pwd_command();
    } else if (almost_equals(c_token, "ex$it") || almost_equals(c_token, "q$uit")) {
        return true;
    } else if (equals(c_token, ";")) {
        // empty command
    } else {
        int_error("invalid command", c_token);
    }
    // After an empty command c_token is still on the semicolon; this function does not step past
    // it.
    return false;
}
