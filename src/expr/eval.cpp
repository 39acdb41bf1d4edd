// User variables and functions, the function table, the action runner, constant
// expressions and the listings of values, tables and functions.
#include "expr/eval.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "expr/internal.h"
#include "expr/standard.h"

#include "expr/specfun.h"

udv_entry udv_pi = [] {
    udv_entry pi;
    pi.name = "pi";
    pi.is_undefined = false;
    Gcomplex(&pi.value, PI_VALUE, 0.0);
    return pi;
}();
udv_entry *first_udv = &udv_pi;
udf_entry *first_udf = nullptr;
udf_entry *dummy_func = nullptr;

// Row index = opcode.
const ft_entry ft[] = {
    {"push", f_push},            // push a variable's value
    {"pushc", f_pushc},          // push a constant
    {"pushd1", f_pushd1},        // push the first dummy variable
    {"pushd2", f_pushd2},        // push the second dummy variable
    {"pushd", f_pushd},          // pop an index, push that dummy variable
    {"call", f_call},            // call a user function with one argument
    {"calln", f_calln},          // pop a count, call with that many arguments
    {"lnot", f_lnot},            // !a
    {"bnot", f_bnot},            // ~a
    {"uminus", f_uminus},        // -a
    {"lor", f_lor},              // a || b without short cut (never compiled)
    {"land", f_land},            // a && b without short cut (never compiled)
    {"bor", f_bor},              // a | b
    {"xor", f_xor},              // a ^ b
    {"band", f_band},            // a & b
    {"eq", f_eq},                // a == b
    {"ne", f_ne},                // a != b
    {"gt", f_gt},                // a > b
    {"lt", f_lt},                // a < b
    {"ge", f_ge},                // a >= b
    {"le", f_le},                // a <= b
    {"plus", f_plus},            // a + b
    {"minus", f_minus},          // a - b
    {"mult", f_mult},            // a * b
    {"div", f_div},              // a / b
    {"mod", f_mod},              // a % b
    {"power", f_power},          // a ** b
    {"factorial", f_factorial},  // a!
    {"bool", f_bool},            // top := top != 0
    {"jump", f_jump},            // skip the last operand of ?:
    {"jumpz", f_jumpz},          // && decided by a zero left operand
    {"jumpnz", f_jumpnz},        // || decided by a nonzero left operand
    {"jtern", f_jtern},          // pop the condition of ?:, jump to the last operand if 0
    {"real", f_real},            // real part
    {"imag", f_imag},            // imaginary part
    {"arg", f_arg},              // phase angle of a complex number
    {"conjg", f_conjg},          // complex conjugate
    {"sin", f_sin},              // sine
    {"cos", f_cos},              // cosine
    {"tan", f_tan},              // tangent
    {"asin", f_asin},            // arc sine, principal branch
    {"acos", f_acos},            // arc cosine, principal branch
    {"atan", f_atan},            // arc tangent, principal branch
    {"sinh", f_sinh},            // hyperbolic sine
    {"cosh", f_cosh},            // hyperbolic cosine
    {"tanh", f_tanh},            // hyperbolic tangent
    {"int", f_int},              // truncation toward zero to an integer
    {"abs", f_abs},              // absolute value or modulus
    {"sgn", f_sgn},              // sign of the real part: -1, 0 or 1
    {"sqrt", f_sqrt},            // square root, principal branch
    {"exp", f_exp},              // e to the power a
    {"log10", f_log10},          // logarithm to base 10
    {"log", f_log},              // natural logarithm, principal branch
    {"besj0", f_besj0},          // Bessel function J0
    {"besj1", f_besj1},          // Bessel function J1
    {"besy0", f_besy0},          // Bessel function Y0
    {"besy1", f_besy1},          // Bessel function Y1
    {"erf", f_erf},              // error function
    {"erfc", f_erfc},            // complementary error function
    {"gamma", f_gamma},          // gamma function
    {"lgamma", f_lgamma},        // logarithm of the gamma function
    {"ibeta", f_ibeta},          // regularised incomplete beta function ibeta(p,q,x)
    {"igamma", f_igamma},        // regularised incomplete gamma function igamma(a,x)
    {"rand", f_rand},            // next pseudo-random number in (0, 1); a < 0 restarts the sequence
    {"floor", f_floor},          // largest integer not above a
    {"ceil", f_ceil},            // smallest integer not below a
    {"norm", f_norm},            // standard normal distribution function
    {"inverf", f_inverf},        // inverse error function
    {"invnorm", f_invnorm},      // inverse of norm
    {nullptr, nullptr},
};
static_assert(sizeof(ft) / sizeof(ft[0]) == OP_COUNT + 1, "ft has one row per opcode");

namespace {

template <typename T>
T *new_entry(int t, const char *purpose) {
    return with_memory(purpose, [&] {
        auto e = std::make_unique<T>();
        e->name = token_text(t);
        return e.release();
    });
}

}  // namespace

udv_entry *add_udv(int t) {
    udv_entry **link = &first_udv;
    for (; *link; link = &(*link)->next)
        if (equals(t, (*link)->name.c_str())) return *link;
    udv_entry *v = new_entry<udv_entry>(t, "value");
    *link = v;
    return v;
}

udf_entry *add_udf(int t) {
    udf_entry **link = &first_udf;
    for (; *link; link = &(*link)->next)
        if (equals(t, (*link)->name.c_str())) return *link;
    udf_entry *f = new_entry<udf_entry>(t, "function");
    *link = f;
    return f;
}

num_value *const_express(num_value *v) {
    int first = c_token;
    if (END_OF_COMMAND()) int_error("constant expression required", c_token);
    evaluate_at(temp_at(), v);
    if (undefined) int_error("undefined value", first);
    return v;
}

double real_expression() {
    num_value v;
    return real(const_express(&v));
}

double magnitude_expression() {
    num_value v;
    return magnitude(const_express(&v));
}

int int_expression(const std::string &message) {
    int start = c_token;
    int32_t n = 0;
    if (!checked_int(std::trunc(real_expression()), &n)) int_error(message, start);
    return n;
}

// ---- listings ----

const char *num_to_str(double d) {
    static char buffers[4][20];
    static int next = 0;
    char *s = buffers[next];
    next = (next + 1) % 4;
    std::snprintf(s, sizeof buffers[0], "%g", d);
    // Mark every text without a point or exponent as real, "inf" and "nan" included.
    if (!std::strpbrk(s, ".eE")) {
        size_t n = std::strlen(s);
        if (n + 2 < sizeof buffers[0]) std::memcpy(s + n, ".0", 3);
    }
    return s;
}

void disp_value(FILE *fp, const num_value *v) {
    if (v->kind == NUM_INT)
        fprintf(fp, "%d", v->ival);
    else if (v->kind == NUM_CMPLX && v->im == 0.0)
        fprintf(fp, "%s", num_to_str(v->re));
    else if (v->kind == NUM_CMPLX)
        fprintf(fp, "{%s, %s}", num_to_str(v->re), num_to_str(v->im));
    else
        int_error("unknown type in disp_value()", WITHOUT_CARET);
}

void disp_at(const action_table *at, int level) {
    for (int i = 0; i < at->count; i++) {
        const action_entry &e = at->entries[i];
        fprintf(stderr, "\t%*s%s", level, "", ft[e.op].name);
        switch (e.op) {
        case OP_PUSH: fprintf(stderr, " %s\n", e.arg.var->name.c_str()); break;
        case OP_PUSHC:
            fputc(' ', stderr);
            disp_value(stderr, &e.arg.constant);
            fputc('\n', stderr);
            break;
        case OP_PUSHD1:
        case OP_PUSHD2:
            // Tables keep no parameter names: the parameter's position stands for it.
            fprintf(stderr, " %c dummy\n", e.op == OP_PUSHD1 ? '1' : '2');
            break;
        case OP_CALL:
        case OP_CALLN:
            fprintf(stderr, " %s", e.arg.fn->name.c_str());
            if (level < 6) {
                if (e.arg.fn->code) {
                    fputc('\n', stderr);
                    disp_at(e.arg.fn->code.get(), level + 2);
                } else {
                    fputs(" (undefined)\n", stderr);
                }
            } else {
                fputc('\n', stderr);
            }
            break;
        case OP_JUMP:
        case OP_JUMPZ:
        case OP_JUMPNZ:
        case OP_JTERN: fprintf(stderr, " +%d\n", e.arg.offset); break;
        default: fputc('\n', stderr);
        }
    }
}

void show_at() {
    fputc('\n', stderr);
    disp_at(temp_at(), 0);
}

void show_functions() {
    fputs("\n\tUser-Defined Functions:\n", stderr);
    for (const udf_entry *f = first_udf; f; f = f->next) {
        if (f->has_text)
            fprintf(stderr, "\t%s\n", f->text.c_str());
        else
            fprintf(stderr, "\t%s is undefined\n", f->name.c_str());
    }
}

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
