// Feeds arbitrary command lines to the line executor. Commands that reach outside the
// process (shell escapes, cd, pause, absolute or parent paths) are skipped so that a run
// as root cannot touch the machine, and so are the settings that only scale the amount of
// honest work (samples, isosamples, dgrid3d, contour points, picture size), which would
// otherwise be reported as slow inputs; everything else runs for real.
#include <cstdint>
#include <string>

#include "fuzz_common.h"

namespace {
bool unsafe(const std::string &s) {
    if (!s.empty() && s[0] == '!') return true;
    bool quote = s.find_first_of("'\"") != std::string::npos;
    if (quote && s.find('/') != std::string::npos) return true;
    for (const char *w : {"cd", "she", "pa", "sc"})
        if (s.find(w) != std::string::npos) return true;
    // Any word that abbreviates a work-scaling option.
    std::string word;
    for (size_t i = 0; i <= s.size(); i++) {
        char c = i < s.size() ? s[i] : ' ';
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
            (c >= '0' && c <= '9')) {
            word += c;
            continue;
        }
        struct {
            const char *full;
            size_t shortest;
        } const scaling[] = {
            {"samples", 2}, {"isosamples", 5}, {"dgrid3d", 2}, {"cntrparam", 5}, {"size", 2}};
        for (const auto &o : scaling)
            if (word.size() >= o.shortest && std::string(o.full).compare(0, word.size(), word) == 0)
                return true;
        word.clear();
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz_start_session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string line(reinterpret_cast<const char *>(data), size);
    size_t cut = line.find_first_of(std::string("\n\0", 2));
    if (cut != std::string::npos) line.resize(cut);
    if (line.size() > size_t(LINE_CAPACITY - 1)) line.resize(LINE_CAPACITY - 1);
    if (unsafe(line)) return 0;
    fuzz_run_line(line);
    return 0;
}
