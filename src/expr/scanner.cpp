// One pass over the line, no allocation: tokens are offsets into input_line.
#include "expr/scanner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/util.h"

// Index of the token being read; get_num stores through it, so scanner raises it only when the
// token is complete.
int t_num;

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads the "%lf" part of the complex constant: optional blanks, a decimal number with
// optional sign, point and exponent. Returns false when no number starts here.
bool read_double(const char *&p, double *out) {
    while (is_space(*p)) ++p;
    const char *s = p;
    if (*s == '+' || *s == '-') ++s;
    const char *digits = s;
    while (is_digit(*s)) ++s;
    if (*s == '.') {
        ++s;
        while (is_digit(*s)) ++s;
    }
    // At least one digit is needed: "1." and ".5" pass, a lone "." or sign does not.
    if (s == digits || (s == digits + 1 && *digits == '.')) return false;
    if (*s == 'e' || *s == 'E') {
        const char *e = s + 1;
        if (*e == '+' || *e == '-') ++e;
        // An "e" without digits after it is left unread, so in "{1e,2}" the caller finds "e" where
        // the comma should be and reports the constant.
        if (is_digit(*e)) {
            while (is_digit(*e)) ++e;
            s = e;
        }
    }
    *out = std::strtod(std::string(p, s).c_str(), nullptr);
    p = s;
    return true;
}

}  // namespace

int get_num(char *str) {
    int count = 0;
    token_rec &tk = token[t_num];
    tk.is_word = false;
    bool is_real = false;
    while (is_digit(str[count])) count++;
    if (str[count] == '.') {
        is_real = true;
        count++;
        while (is_digit(str[count])) count++;
    }
    if (str[count] == 'e' || str[count] == 'E') {
        is_real = true;
        count++;
        if (str[count] == '-' || str[count] == '+') count++;
        if (!is_digit(str[count])) {
            // Moves the token's start to the character that should have been a digit, so the
            // report refers to that spot: the "x" of "1e+x".
            tk.start += count;
            int_error("expecting exponent", t_num);
        }
        while (is_digit(str[count])) count++;
    }
    std::string text(str, count);
    if (is_real) {
        // strtod of "." alone gives nothing: the value is 0.
        Gcomplex(&tk.constant, std::strtod(text.c_str(), nullptr), 0.0);
    } else {
        // strtoll sets errno on overflow but never clears it.
        errno = 0;
        long long v = std::strtoll(text.c_str(), nullptr, 10);
        // ERANGE covers values beyond long long, the comparison those beyond int32_t. 2147483648
        // is refused even after a minus, which is a token of its own.
        if (errno == ERANGE || v > 2147483647LL) {
            // scanner sets the length only after this function returns, so the report needs it
            // here.
            tk.len = count;
            int_error("integer overflow; change to floating point", t_num);
        }
        Ginteger(&tk.constant, int32_t(v));
    }
    return count;
}

int scanner(char *line) {
    int cur = 0;
    t_num = 0;
    while (line[cur] != '\0' && t_num < TOKEN_CAPACITY) {
        if (is_space(line[cur])) {
            cur++;
            continue;
        }
        // Error reports look the token up through num_tokens, so keep it current.
        num_tokens = t_num;
        token_rec &tk = token[t_num];
        tk.start = cur;
        tk.len = 1;
        tk.is_word = true;
        char c = line[cur];
        if (c == '`') {
            int_error("substitution not supported by MS-DOS ", t_num);
        } else if (is_alpha(c) || c == '_') {
            while (is_alpha(line[cur + tk.len]) || is_digit(line[cur + tk.len]) ||
                   line[cur + tk.len] == '_')
                tk.len++;
        } else if (is_digit(c) || c == '.') {
            tk.len = get_num(&line[cur]);
        } else if (c == '{') {
            const char *p = &line[cur + 1];
            double re = 0, im = 0;
            bool ok = read_double(p, &re);
            if (ok) {
                while (is_space(*p)) ++p;
                ok = *p == ',';
                if (ok) ++p;
            }
            if (ok) ok = read_double(p, &im);
            if (ok) {
                while (is_space(*p)) ++p;
                ok = *p == '}';
            }
            if (!ok) int_error("invalid complex constant", t_num);
            tk.is_word = false;
            Gcomplex(&tk.constant, re, im);
            // Only blanks, two numbers and a comma lie between the braces, so the first "}" is the
            // one just checked: "{1, 2}" gives a length of 6.
            const char *close = std::strchr(&line[cur], '}');
            if (!close) int_error("no matching '}'", t_num);
            tk.len = int(close - &line[cur]) + 1;
        } else if (c == '\'' || c == '"') {
            // A backslash has no special meaning here; the next matching quote ends the string.
            // The length counts both quotes, so 'ab' gives 4.
            while (line[cur + tk.len] != c) {
                if (line[cur + tk.len] == '\0') {
                    // Close the string at the end of the line; input_line has a spare slot.
                    line[cur + tk.len] = c;
                    line[cur + tk.len + 1] = '\0';
                    break;
                }
                tk.len++;
            }
            tk.len++;
        } else if (c == '#') {
            // Quoted text is consumed by the branch above, so a "#" seen here is outside any
            // string and ends the scan.
            break;
        } else if (std::strchr("^+-/%~()[];:?,", c)) {
        } else if (std::strchr("&|=*", c)) {
            // "a=b" keeps a single "=", while "==", "&&", "||" and "**" each become one token.
            if (line[cur + 1] == c) tk.len = 2;
        } else if (c == '!' || c == '<' || c == '>') {
            // "3!=6" therefore reads as 3, "!=", 6 and not as a factorial.
            if (line[cur + 1] == '=') tk.len = 2;
        } else {
            int_error("invalid character", t_num);
        }
        cur += tk.len;
        t_num++;
    }
    // An empty word token marks where scanning stopped; it is not part of the returned count.
    token_rec &end = token[t_num];
    end.is_word = true;
    end.start = cur;
    end.len = 0;
    return t_num;
}
