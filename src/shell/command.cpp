#include "shell/command.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "expr/eval.h"
#include "plot2d/plot.h"
#include "plot3d/plot3d.h"
#include "settings/save.h"
#include "settings/setshow.h"
#include "shell/help.h"
#include "shell/misc.h"
#include "shell/platform.h"
#include "shell/util.h"
#include "term/term.h"

namespace {

void print_command() {
    c_token++;
    num_value v;
    const_express(&v);
    fputc('\t', stderr);
    disp_value(stderr, &v);
    fputc('\n', stderr);
    screen_ok = false;
}

void clear_command() {
    if (!term_init) {
        term_tbl[term].init();
        term_init = true;
    }
    term_tbl[term].graphics();
    term_tbl[term].text();
    fflush(outfile);
    screen_ok = false;
    c_token++;
}

// The file argument of save: the string's contents name a file opened for writing.
FILE *open_save_file() {
    if (!isstring(c_token)) int_error("expecting filename", c_token);
    std::string name = token_unquoted(c_token);
    errno = 0;
    return fopen(name.c_str(), "w");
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
    c_token++;
}

void cd_command() {
    c_token++;
    if (!isstring(c_token)) int_error("expecting directory name", c_token);
    std::string dir = token_unquoted(c_token);
    if (!platform_chdir(dir)) int_error("Can't change to this directory", c_token);
    c_token++;
}

void pwd_command() {
    std::string dir = platform_getcwd();
    fprintf(stderr, "%s\n", dir.c_str());
    c_token++;
}

}  // namespace

void define() {
    if (equals(c_token + 1, "(")) {
        int start_token = c_token;
        int n = 0;
        do {
            c_token += 2;
            c_dummy_var[n++] = token_text(c_token);
        } while (equals(c_token + 1, ",") && n < DUMMY_LIMIT);
        if (equals(c_token + 1, ","))
            int_error("function contains too many parameters", c_token + 2);
        c_token += 3;  // the last name, ")" and "="
        if (END_OF_COMMAND()) int_error("function definition expected", c_token);
        udf_entry *udf = add_udf(start_token);
        dummy_func = udf;
        // A body that fails to compile leaves the old definition in place.
        std::unique_ptr<action_table> code = perm_at();
        udf->code = std::move(code);
        m_capture(udf->text, start_token, c_token - 1);
        udf->has_text = true;
        dummy_func = nullptr;
    } else {
        int name_token = c_token;
        c_token += 2;
        udv_entry *udv = add_udv(name_token);
        // An undefined right-hand side is reported and leaves the old value.
        num_value v;
        const_express(&v);
        udv->value = v;
        udv->is_undefined = false;
    }
}

bool command() {
    for (auto &d : c_dummy_var) d.clear();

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
        print_command();
    } else if (almost_equals(c_token, "p$lot")) {
        plot_token = c_token++;
        plotrequest();
    } else if (almost_equals(c_token, "sp$lot")) {
        plot_token = c_token++;
        plot3drequest();
    } else if (almost_equals(c_token, "rep$lot")) {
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
    return false;
}
