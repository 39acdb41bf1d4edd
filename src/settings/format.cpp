// User formats reach snprintf only after this check, so %s, %n, %p, "*" widths or a second
// conversion can never read arguments that are not there.
#include "settings/format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "expr/internal.h"

namespace {

constexpr int FIELD_LIMIT = 99;

// Supplies the false that format_is_safe returns, so every refusal fits in one return statement. A
// null why drops the text, which is how safe_format calls it.
bool refuse(std::string *why, const std::string &text) {
    if (why) *why = text;
    return false;
}

// Reads up to the digits at s[i]; false when the number exceeds FIELD_LIMIT.
bool read_field(const std::string &s, size_t &i, int *value) {
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        // The test follows every digit: v is at most 99 before a step and so at most 999 after it,
        // and a long digit string cannot overflow int. For "123" v goes 1, 12, 123 and stops. No
        // digits at all give 0 and true, which lets an absent width pass.
        if (v > FIELD_LIMIT) {
            *value = v;
            return false;
        }
        i++;
    }
    *value = v;
    return true;
}

}  // namespace

bool format_is_safe(const std::string &fmt, std::string *why, format_conversion *kind) {
    format_conversion found = FORMAT_NONE;
    for (size_t i = 0; i < fmt.size(); i++) {
        if (fmt[i] != '%') continue;
        size_t start = i;
        i++;
        if (i >= fmt.size()) return refuse(why, "format ends inside a conversion");
        if (fmt[i] == '%') continue;
        // Tested after the "%%" case, so "%d%%" passes while "%d %d" stops here at its second
        // conversion.
        if (found != FORMAT_NONE) return refuse(why, "format may hold only one conversion");
        while (i < fmt.size() && std::strchr("-+ #0", fmt[i]) && fmt[i] != '\0') i++;
        int field;
        if (i < fmt.size() && fmt[i] == '*')
            return refuse(why, "'*' width or precision not allowed in a format");
        if (!read_field(fmt, i, &field)) return refuse(why, "format width must be at most 99");
        if (i < fmt.size() && fmt[i] == '.') {
            i++;
            if (i < fmt.size() && fmt[i] == '*')
                return refuse(why, "'*' width or precision not allowed in a format");
            if (!read_field(fmt, i, &field))
                return refuse(why, "format precision must be at most 99");
        }
        if (i >= fmt.size()) return refuse(why, "format ends inside a conversion");
        char c = fmt[i];
        // strchr also finds the NUL that ends its list, so a NUL inside fmt has to be excluded
        // first. Length modifiers are in neither list: "%ld" is refused at the l, so the argument
        // is a double or an int and nothing wider.
        if (c != '\0' && std::strchr("eEfFgG", c))
            found = FORMAT_FLOATING;
        else if (c != '\0' && std::strchr("diouxXc", c))
            found = FORMAT_INTEGER;
        else
            return refuse(why,
                          "format conversion '" +
                              (c == '\0' ? fmt.substr(start, i - start) + "\\0"
                                         : fmt.substr(start, i - start + 1)) +
                              "' not allowed; use one of e, f, g, E, F, G, d, i, o, u, x, X, c");
    }
    if (kind) *kind = found;
    return true;
}

std::string safe_format(const std::string &fmt, double value) {
    format_conversion kind;
    if (!format_is_safe(fmt, nullptr, &kind)) return fmt;
    // An embedded NUL would end the format early; what precedes it is still checked text.
    const char *f = fmt.c_str();
    int n;
    int32_t iv = 0;
    if (kind == FORMAT_INTEGER) {
        // Converting a double outside the int range is undefined in C++, so the value passes
        // through checked_int first. 2.9 is printed as 2 and 1e12 as INT32_MAX.
        if (!checked_int(std::trunc(value), &iv))
            iv = std::isnan(value) ? 0 : (value > 0 ? INT32_MAX : INT32_MIN);
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // This pass writes nothing and returns the length; the second fills a buffer of that size.
    // Both must pass the same argument, or the length would not fit the text. Literal text
    // consumes no argument, so the 0 in the default case is ignored.
    switch (kind) {
    case FORMAT_FLOATING: n = std::snprintf(nullptr, 0, f, value); break;
    case FORMAT_INTEGER: n = std::snprintf(nullptr, 0, f, static_cast<int>(iv)); break;
    default: n = std::snprintf(nullptr, 0, f, 0); break;
    }
    if (n < 0) return fmt;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    switch (kind) {
    case FORMAT_FLOATING: std::snprintf(buf.data(), buf.size(), f, value); break;
    case FORMAT_INTEGER: std::snprintf(buf.data(), buf.size(), f, static_cast<int>(iv)); break;
    default: std::snprintf(buf.data(), buf.size(), f, 0); break;
    }
#pragma GCC diagnostic pop
    return std::string(buf.data());
}
