// Label filters, sizes and arrows of the TeX-family drivers, in one place so each driver of
// the family needs only this and not another driver.
#include "term/texlabel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/utf8.h"
#include "core/util.h"

namespace {

// The slopes \line and \vector can draw, as (x step, y step).
const int LATEX_slopes[][2] = {
    {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 3}, {3, 1}, {3, 2}, {3, 4}, {4, 1}, {4, 3},
};

}  // namespace

std::string tex_safe_text(const char *str) {
    std::string out;
    if (str == nullptr) return out;
    int depth = 0;
    bool math = false;
    int math_depth = 0;
    // What ends the open formula: "$", "\\)" or, for \ensuremath, its own closing brace.
    const char *math_close = "$";
    auto is_letter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    for (size_t i = 0; str[i] != '\0';) {
        unsigned char c = static_cast<unsigned char>(str[i]);
        if (c < 32 || c == 127) {
            // A line end inside the argument could make a blank line, which ends it early.
            out += ' ';
            i++;
        } else if (c == '\\') {
            unsigned char next = static_cast<unsigned char>(str[i + 1]);
            if (next == '\0' || next < 32 || next >= 127) {
                i++;  // a lone backslash would swallow the closing brace or a byte
            } else if (is_letter(next)) {
                size_t start = i + 1;
                out += '\\';
                for (i++; is_letter(static_cast<unsigned char>(str[i])); i++) out += str[i];
                if (!math && str[i] == '{' && std::string(str + start, i - start) == "ensuremath") {
                    math = true;  // the group that follows is a formula
                    math_depth = depth + 1;
                    math_close = "";
                }
            } else if (next == '(' && !math) {
                math = true;
                math_depth = depth;
                math_close = "\\)";
                out += "\\(";
                i += 2;
            } else if (next == ')' && math && math_depth == depth && math_close[0] == '\\') {
                math = false;
                out += "\\)";
                i += 2;
            } else {
                out += '\\';
                out += static_cast<char>(next);
                i += 2;
            }
        } else if (c == '{') {
            depth++;
            out += '{';
            i++;
        } else if (c == '}') {
            if (depth == 0) {
                out += "\\}";
            } else {
                if (math && math_depth == depth) {
                    out += math_close;
                    math = false;
                }
                depth--;
                out += '}';
            }
            i++;
        } else if (c == '$') {
            if (!math) {
                math = true;
                math_depth = depth;
                math_close = "$";
                out += '$';
            } else if (math_depth == depth && math_close[0] == '$') {
                math = false;
                out += '$';
            } else {
                out += "\\$";  // closing here would cross a group boundary
            }
            i++;
        } else if (c == '%' || c == '#' || c == '&') {
            out += '\\';
            out += static_cast<char>(c);
            i++;
        } else if (c == '_' || c == '^') {
            if (!math) {
                out += c == '_' ? "\\_" : "\\^{}";
            } else if (c == '^' && !out.empty() && out.back() == '^') {
                // "^^" is TeX's notation for an arbitrary character code: never write it.
            } else {
                out += static_cast<char>(c);
            }
            i++;
        } else if (c >= 128) {
            int len;
            if (utf8_decode(str + i, &len) < 0)
                out += '?';
            else
                out.append(str + i, static_cast<size_t>(len));
            i += static_cast<size_t>(len);
        } else {
            out += static_cast<char>(c);
            i++;
        }
    }
    while (depth > 0) {
        if (math && math_depth == depth) {
            out += math_close;
            math = false;
        }
        out += '}';
        depth--;
    }
    if (math) out += math_close;
    return out;
}

std::string latex_label_text(const char *s) {
    std::string out;
    int depth = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(s); *p; ++p) {
        unsigned char c = *p;
        if (c < 32 || c == 127) {
            // TeX cannot read control bytes, and an empty line would end the box's paragraph.
            out += ' ';
        } else if (c == '\\') {
            unsigned char n = p[1];
            if (n == 0) {
                // A last backslash would escape the label's closing brace.
                out += "\\textbackslash{}";
            } else if (n < 32 || n == 127) {
                out += "\\ ";
                ++p;
            } else {
                out += '\\';
                out += static_cast<char>(n);
                ++p;
            }
        } else if (c == '%') {
            // A comment would swallow the closing braces.
            out += "\\%";
        } else if (c == '#') {
            out += "\\#";
        } else if (c == '^' && p[1] == '^') {
            // TeX reads ^^M as an end of line, which drops the rest of the line; the empty
            // groups keep a formula valid (an empty superscript, then one on an empty atom).
            out += "^{}{}";
        } else if (c == '{') {
            depth++;
            out += '{';
        } else if (c == '}') {
            if (depth == 0) {
                out += "\\}";
            } else {
                depth--;
                out += '}';
            }
        } else {
            out += static_cast<char>(c);
        }
    }
    out.append(static_cast<size_t>(depth), '}');
    return out;
}

unsigned int texpic_scaled_size(unsigned int base, double factor) {
    double d = std::trunc(static_cast<double>(base) * factor);
    if (!(d >= 1)) return 1;  // also NaN
    if (d >= 1e9) return 1000000000u;
    return static_cast<unsigned int>(d);
}

unsigned int tex_scaled_size(double base, double factor, unsigned int max) {
    double d = std::trunc(base * factor);
    if (!(d > 0)) return 0;
    if (d > max) return max;
    return static_cast<unsigned int>(d);
}

void best_latex_arrow(unsigned int sx, unsigned int sy, unsigned int ex, unsigned int ey, int head,
                      latex_shaft draw_shaft, int head_length) {
    const char *word = head ? "vector" : "line";
    long long dx = static_cast<long long>(ex) - sx, dy = static_cast<long long>(ey) - sy;
    if (dx == 0) {
        std::fprintf(outfile, "\\put(%u,%u){\\%s(0,%d){%lld}}\n", sx, sy, word, dy >= 0 ? 1 : -1,
                     std::llabs(dy));
        return;
    }
    if (dy == 0) {
        std::fprintf(outfile, "\\put(%u,%u){\\%s(%d,0){%lld}}\n", sx, sy, word, dx >= 0 ? 1 : -1,
                     std::llabs(dx));
        return;
    }
    double slope = static_cast<double>(std::llabs(dy)) / static_cast<double>(std::llabs(dx));
    int best = 0;
    double best_err = 0;
    for (int i = 0; i < static_cast<int>(sizeof LATEX_slopes / sizeof LATEX_slopes[0]); i++) {
        double err =
            std::fabs(static_cast<double>(LATEX_slopes[i][1]) / LATEX_slopes[i][0] - slope);
        if (i == 0 || err < best_err) {
            best = i;
            best_err = err;
        }
    }
    int a = LATEX_slopes[best][0] * (dx >= 0 ? 1 : -1);
    int b = LATEX_slopes[best][1] * (dy >= 0 ? 1 : -1);
    if (static_cast<double>(LATEX_slopes[best][1]) / LATEX_slopes[best][0] == slope) {
        std::fprintf(outfile, "\\put(%u,%u){\\%s(%d,%d){%lld}}\n", sx, sy, word, a, b,
                     std::llabs(dx));
        return;
    }
    draw_shaft(sx, sy, ex, ey);
    if (!head) return;
    if (head_length <= 0) {
        std::fprintf(outfile, "\\put(%u,%u){\\vector(%d,%d){0}}\n", ex, ey, a, b);
        return;
    }
    // k steps of (a, b) back from the tip keep the start on whole units.
    long long k = static_cast<long long>(std::ceil(head_length / std::hypot(a, b)));
    long long hx = static_cast<long long>(ex) - k * a, hy = static_cast<long long>(ey) - k * b;
    std::fprintf(outfile, "\\put(%lld,%lld){\\vector(%d,%d){%lld}}\n", hx, hy, a, b,
                 k * std::llabs(a));
}

// The diamond and box symbols come from latexsym; where the document has not loaded it (base
// LaTeX only has a stub that stops with an error) they are taken from its font directly.
void tex_symbol_fallback() {
    std::fputs(
        "\\expandafter\\def\\expandafter\\tvxstub\\expandafter{\\csname "
        "not@base\\endcsname\\Diamond}%\n"
        "\\ifx\\Diamond\\tvxstub\\font\\tvxlasy=lasy10 \\def\\Diamond{\\hbox{\\tvxlasy\\char51}}"
        "\\def\\Box{\\hbox{\\tvxlasy\\char50}}\\fi\n",
        outfile);
}
