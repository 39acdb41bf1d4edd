// The help command: an index of the help file's keys, sorted once, searched by abbreviation,
// with subtopic prompts and paged output on standard error.
#include "shell/help.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "core/helpers.h"
#include "core/util.h"
#include "expr/scanner.h"
#include "shell/platform.h"
#include "shell/plot.h"

namespace {

struct help_key {
    std::string key;
    size_t text;  // index into entries: the text is shared by all keys of an entry
    bool primary;
};

std::vector<std::vector<std::string>> entries;
std::vector<help_key> keys;  // sorted by key text, byte order
bool loaded = false;
std::string loaded_name;

int pagelines = 0;
constexpr int PAGE_LINES = 21;

// One line of any length without its line end ("\r\n" counts as one); false at end of file.
bool read_text_line(FILE *f, std::string &line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = getc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += char(c);
        if ((line.size() & 0xffff) == 0) {
            check_interrupt();
            // No help text has such lines: an endless device, not a help file.
            if (line.size() > (size_t(1) << 24)) {
                errno = EFBIG;
                return false;
            }
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

int LoadHelp(const std::string &name) {
    file_ptr f(fopen(name.c_str(), "r"));
    if (!f) return -1;
    try {
        std::vector<help_key> found;
        std::string line;
        bool in_keys = false;
        // Text before the first key line belongs to no entry and is skipped.
        while (read_text_line(f.get(), line)) {
            if (!line.empty() && line[0] == '?') {
                bool primary = !in_keys;
                if (primary) entries.emplace_back();
                found.push_back({line.substr(1), entries.size() - 1, primary});
                in_keys = true;
            } else if (!entries.empty()) {
                entries.back().push_back(line + "\n");
                in_keys = false;
            }
        }
        if (ferror(f.get()) || errno == EFBIG) {
            int err = errno;  // a directory reads as an error, not as an empty file
            FreeHelp();
            errno = err;
            return -1;
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const help_key &a, const help_key &b) { return a.key < b.key; });
        keys = std::move(found);
        loaded = true;
        register_memory_release(FreeHelp);
    } catch (const std::bad_alloc &) {
        FreeHelp();
        int_error("not enough memory to store help file", WITHOUT_CARET);
    } catch (const command_abort &) {
        FreeHelp();  // an interrupted read leaves no half index behind
        throw;
    }
    return 0;
}

// The keyword against the first keyword-length characters of key, like strncmp.
int prefix_compare(const std::string &keyword, const std::string &key) {
    return keyword.compare(0, std::string::npos, key, 0, keyword.size());
}

bool same_prefix(const std::string &a, const std::string &b, size_t n) {
    return a.compare(0, n, b, 0, n) == 0;
}

void OutLine(const std::string &text) {
    if (pagelines > PAGE_LINES) {
        fputs("Press return for more: ", stderr);
        int c;
        do c = getc(stdin);
        while (c != EOF && c != '\n');
        if (ferror(stdin)) clearerr(stdin);
        pagelines = 0;
        check_interrupt();
    }
    fputs(text.c_str(), stderr);
    pagelines++;
}

void StartOutput() { pagelines = 0; }
void EndOutput() {}

// A different choice among the keys that share the first n characters is ambiguous; the
// choices are listed with the message that begins the "no help" report.
bool Ambiguous(size_t at, size_t n) {
    const std::string &cand = keys[at].key;
    if (cand.size() == n) return false;
    bool listed = false;
    const std::string *prev = &cand;
    for (size_t i = at + 1; i < keys.size() && same_prefix(keys[i].key, cand, n); i++) {
        size_t word = prev->find(' ', n);
        size_t m = word == std::string::npos ? prev->size() : word;
        if (!same_prefix(keys[i].key, *prev, m)) {
            if (!listed) {
                printf("Ambiguous request '%.*s'; possible matches:\n", int(n), cand.c_str());
                printf("\t%s\n", cand.c_str());
                listed = true;
            }
            printf("\t%s\n", keys[i].key.c_str());
            prev = &keys[i].key;
        }
    }
    fflush(stdout);
    return listed;
}

long FindHelp(std::string &keyword) {
    for (size_t i = 0; i < keys.size(); i++) {
        int cmp = prefix_compare(keyword, keys[i].key);
        if (cmp > 0) continue;
        if (cmp < 0) return -1;
        if (Ambiguous(i, keyword.size())) return -1;
        keyword = keys[i].key;
        return long(i);
    }
    return -1;
}

void ShowSubtopics(size_t at, bool *subtopics) {
    const std::string &key = keys[at].key;
    const size_t n = key.size();
    std::string prev_word, line;
    int on_line = 0;
    bool any = false;
    for (size_t i = at + 1; i < keys.size() && same_prefix(keys[i].key, key, n); i++) {
        const std::string &k = keys[i].key;
        std::string word;
        if (n > 0) {
            if (k.size() <= n || k[n] != ' ') break;
            word = k.substr(n + 1, k.find(' ', n + 1) - (n + 1));
        } else {
            if (!keys[i].primary) continue;
            word = k.substr(0, k.find(' '));
        }
        // Whole words are compared: a topic that merely begins with the previous one
        // ("plot", "plotting") is a topic of its own.
        if (any && word == prev_word) continue;
        if (!any) {
            if (n > 0)
                OutLine(strprintf("\nSubtopics available for %s:\n", key.c_str()));
            else
                OutLine("\nHelp topics available:\n");
            any = true;
        }
        if (on_line == 0)
            line = "      ";
        else
            line.append(size_t(std::max<long>(1, 15 - long(prev_word.size()))), ' ');
        line += word;
        prev_word = word;
        if (++on_line == 4) {
            OutLine(line + "\n");
            on_line = 0;
        }
    }
    if (on_line > 0) OutLine(line + "\n");
    if (subtopics) *subtopics = any;
}

void PrintHelp(size_t at, bool *subtopics) {
    StartOutput();
    if (!subtopics || !*subtopics)
        for (const std::string &line : entries[keys[at].text]) OutLine(line);
    ShowSubtopics(at, subtopics);
    OutLine("\n");
    EndOutput();
}

bool readable(const std::string &name) {
    file_ptr f(fopen(name.c_str(), "r"));
    return f != nullptr;
}

void squash_and_lower(std::string &s, size_t from) {
    std::string out = s.substr(0, from);
    bool blank = false;
    for (size_t i = from; i < s.size(); i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) {
            if (!blank) out += ' ';
            blank = true;
            continue;
        }
        blank = false;
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
    }
    s = std::move(out);
}

// The path of topics walked so far; each level cuts it back to its own on the way out,
// whether it ends normally or by an error.
std::string request;

struct request_level {
    size_t base;
    request_level() : base(request.size()) {}
    ~request_level() { request.resize(base); }
};

}  // namespace

void FreeHelp() {
    keys.clear();
    keys.shrink_to_fit();
    entries.clear();
    entries.shrink_to_fit();
    loaded = false;
    loaded_name.clear();
}

std::string help_file_name() {
    const char *env = getenv("TVXHELP");
    if (env && *env) return env;
    if (readable("trelvix.gih")) return "trelvix.gih";
    // Beside the program as installed (bin/ and share/trelvix/ under one prefix), so an
    // installed tree still finds its help after it has been moved; the build tree's copy
    // only for the program that runs from the build tree.
    const std::string dir = platform_program_dir();
    if (!dir.empty()) {
        const std::string installed = dir + "/" TRELVIX_HELP_FROM_BINDIR "/trelvix.gih";
        if (readable(installed)) return installed;
        std::error_code ec;
        if (std::filesystem::equivalent(dir, TRELVIX_BUILD_HELPDIR, ec) &&
            readable(dir + "/trelvix.gih"))
            return dir + "/trelvix.gih";
    }
    return "trelvix.gih";
}

int help(std::string &keyword, const std::string &file, bool *subtopics) {
    errno = 0;
    if (loaded && file != loaded_name) FreeHelp();
    if (!loaded) {
        if (LoadHelp(file) < 0) return -1;
        loaded_name = file;
    }
    long at = FindHelp(keyword);
    if (at < 0) return 1;
    PrintHelp(size_t(at), subtopics);
    return 0;
}

void do_help() {
    const std::string file = help_file_name();
    request_level level;
    const size_t base = level.base;

    int first = c_token;
    while (!END_OF_COMMAND()) c_token++;
    if (!request.empty()) request += ' ';
    const size_t appended = request.size();
    if (c_token > first) {
        std::string typed;
        m_capture(typed, first, c_token - 1);
        request += typed;
    }
    squash_and_lower(request, appended);

    bool subtopics = false, only_subtopics = false;
    if (request.compare(appended, std::string::npos, "?") == 0) {
        request.resize(base);
        subtopics = only_subtopics = true;
    }

    switch (help(request, file, &subtopics)) {
    case 0:
        screen_ok = false;
        while (subtopics && !only_subtopics) {
            std::string prompt = request.empty() ? std::string("Help topic: ")
                                                 : strprintf("Subtopic of %s: ", request.c_str());
            read_line(prompt.c_str());
            num_tokens = scanner(input_line);
            c_token = 0;
            if (num_tokens == 0 || equals(0, ";")) break;
            do_help();
        }
        break;
    case 1:
        printf("Sorry, no help for '%s'\n", request.c_str());
        fflush(stdout);
        screen_ok = false;  // the typed line has scrolled; a later error must echo it
        break;
    case -1:
        fprintf(stderr, "%s: %s\n", file.c_str(), strerror(errno));
        screen_ok = false;
        break;
    default: int_error("Impossible case in switch", WITHOUT_CARET);
    }
}
