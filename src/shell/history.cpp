// The history file: read at the start of an interactive session, kept bounded and written
// atomically at its end.
#include "shell/history.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/atomic_file.h"
#include "shell/readline.h"

namespace {

bool loaded = false;
std::string loaded_from;

}  // namespace

std::string history_file_name() {
    if (const char *named = std::getenv("TVXHISTORY")) return named;
    const char *home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    std::string name = home;
    if (name.back() != '/') name += '/';
    return name + ".trelvix_history";
}

void history_load() {
    if (loaded) return;
    loaded = true;
    loaded_from = history_file_name();
    if (loaded_from.empty()) return;
    FILE *fp = std::fopen(loaded_from.c_str(), "r");
    if (!fp) return;
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = std::getc(fp)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(fp);
    size_t first = lines.size() > HISTORY_FILE_LIMIT ? lines.size() - HISTORY_FILE_LIMIT : 0;
    for (size_t i = first; i < lines.size(); i++) add_history(lines[i]);
}

void history_save() {
    if (!loaded || loaded_from.empty()) return;
    const std::vector<std::string> &lines = history_lines();
    // A new history file is private like the lines themselves (commands hold names and
    // paths); an existing one keeps its mode, and a link keeps naming it.
    int fd = open(loaded_from.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
    atomic_file out;
    bool ok = out.open(loaded_from);
    if (ok) {
        FILE *fp = out.stream();
        size_t first = lines.size() > HISTORY_FILE_LIMIT ? lines.size() - HISTORY_FILE_LIMIT : 0;
        for (size_t i = first; i < lines.size() && ok; i++)
            ok = std::fputs(lines[i].c_str(), fp) >= 0 && std::fputc('\n', fp) != EOF;
        ok = ok && out.commit();
    }
    if (!ok)
        std::fprintf(stderr, "Warning: could not save the history in '%s' (%s)\n",
                     loaded_from.c_str(), std::strerror(errno));
}
