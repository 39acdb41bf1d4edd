// One item grammar for both plot commands, so plot and splot cannot drift apart.
#include "plot2d/items.h"

#include <cmath>
#include <cstdint>

#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "settings/options.h"

namespace {

int type_value(const char *what) {
    // Remembered before int_expression moves c_token on, so the error below points at the start of
    // the expression.
    int t = c_token;
    std::string message = strprintf("%s type out of range", what);
    int n = int_expression(message);
    // INT32_MIN is the one value whose n - 1 would overflow; 0 passes and becomes -1.
    if (n == INT32_MIN) int_error(message, t);
    return n - 1;
}

}  // namespace

title_clause parse_title_clause(bool incomplete, std::string *text) {
    if (almost_equals(c_token, "t$itle")) {
        if (incomplete)
            int_error("\"title\" allowed only after parametric function fully specified", c_token);
        c_token++;
        if (!isstring(c_token)) int_error("expecting \"title\" for plot", c_token);
        *text = token_unquoted(c_token);
        c_token++;
        return title_clause::given;
    }
    if (almost_equals(c_token, "not$itle")) {
        c_token++;
        return title_clause::none;
    }
    // Neither the cursor nor *text has changed here, so the caller can put in its default title.
    return title_clause::omitted;
}

void parse_style_and_types(int *style, int *line_type, int *point_type, bool incomplete) {
    if (almost_equals(c_token, "w$ith")) {
        if (incomplete)
            int_error("\"with\" allowed only after parametric function fully specified", c_token);
        *style = get_style();
    }
    // A comma starts the next item, so it must not be read as a type. After the style, "3 5"
    // stores 2 and 4, while "3" alone leaves *point_type at the caller's value.
    if (!END_OF_COMMAND() && !equals(c_token, ",")) {
        *line_type = type_value("line");
        if (!END_OF_COMMAND() && !equals(c_token, ",")) *point_type = type_value("point");
    }
}
