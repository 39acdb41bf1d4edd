// Control bytes shown in caret and M- forms wherever text reaches a terminal.
#include "core/visible.h"

#include "core/utf8.h"

namespace {

// utf8_decode reads up to four bytes or to a NUL: given a copy, it never reads past the view.
long decode(const char *s, size_t n, int *length) {
    char b[5] = {};
    for (size_t i = 0; i < 4 && i < n; i++) b[i] = s[i];
    return utf8_decode(b, length);
}

// The shown form of the character at s, or an empty view when it shows as itself.
std::string_view shown_form(const char *s, size_t n, bool keep_layout, int *length, char *buf) {
    const unsigned char c = static_cast<unsigned char>(s[0]);
    *length = 1;
    auto caret = [&](unsigned char low, int at) {
        buf[at] = '^';
        buf[at + 1] = low == 0x7f ? '?' : char(low + '@');
        return std::string_view(buf, size_t(at + 2));
    };
    if (c < 0x20 || c == 0x7f) {
        if (keep_layout && (c == '\t' || c == '\n')) return {};
        return caret(c, 0);
    }
    if (c < 0x80) return {};
    // A C1 control, as UTF-8 (U+0080..U+009F) or as a lone byte that starts no sequence.
    int len = 1;
    long cp = decode(s, n, &len);
    if (cp < 0) len = 1;
    unsigned v = cp >= 0 ? unsigned(cp) : c;
    *length = len;
    if (v >= 0x80 && v <= 0x9f) {
        buf[0] = 'M';
        buf[1] = '-';
        return caret(static_cast<unsigned char>(v & 0x7f), 2);
    }
    return {};
}

}  // namespace

std::string visible_text(std::string_view s, bool keep_layout) {
    std::string out;
    out.reserve(s.size());
    char buf[4];
    for (size_t i = 0; i < s.size();) {
        int len;
        std::string_view f = shown_form(s.data() + i, s.size() - i, keep_layout, &len, buf);
        if (f.empty())
            out.append(s.data() + i, size_t(len));
        else
            out.append(f);
        i += size_t(len);
    }
    return out;
}

int visible_columns(const char *s, size_t n, int *length) {
    char buf[4];
    std::string_view f = shown_form(s, n, true, length, buf);
    if (!f.empty()) return int(f.size());
    const unsigned char c = static_cast<unsigned char>(s[0]);
    if (c < 0x80) return 1;
    // A UTF-8 character is one column (wide characters aside); a stray byte one too.
    if (decode(s, n, length) < 0) *length = 1;
    return 1;
}
