// What the fuzz targets share: a private working directory, the session's start, and one
// command line run as the main loop runs it.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/util.h"
#include "expr/eval.h"
#include "shell/misc.h"
#include "shell/plot.h"

inline void fuzz_start_session() {
    char tmpl[] = "/tmp/trelvix-fuzz-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) std::abort();
    interactive = false;
    noinputfiles = true;
    udv_pi.name = "pi";
    udv_pi.is_undefined = false;
    Gcomplex(&udv_pi.value, PI_VALUE, 0.0);
}

// Runs one line; false when it ended in an error report.
inline bool fuzz_run_line(const std::string &text) {
    std::string line = text.substr(0, size_t(LINE_CAPACITY - 1));
    std::memcpy(input_line, line.data(), line.size());
    input_line[line.size()] = '\0';
    screen_ok = false;
    try {
        do_line();
        return true;
    } catch (const command_abort &) { load_file_error(); } catch (const std::bad_alloc &) {
        load_file_error();
    }
    return false;
}
