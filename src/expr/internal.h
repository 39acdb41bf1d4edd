// The evaluation stack machine: stack, undefined flag, and the opcode handlers.
#pragma once
#include "expr/eval.h"

constexpr int EVAL_STACK_DEPTH = 100;
// Nested user-function calls allowed before "recursion depth exceeded".
constexpr int CALL_DEPTH_LIMIT = 1000;
// Half the largest single-precision value: results beyond it cannot be plotted.
constexpr double RESULT_LIMIT = 1.7014117331926443e+38;

// Every handler in the function table has this shape; it returns how far to move in the
// table (1 for everything but the jumps).
using func_handler = int (*)(argument *x);

struct ft_entry {
    const char *name;
    func_handler func;
};
extern const ft_entry ft[];  // opcode order, closed by a row with a null name

// Opcodes of the rows the compiler emits by name.
enum {
    OP_PUSH,
    OP_PUSHC,
    OP_PUSHD1,
    OP_PUSHD2,
    OP_PUSHD,
    OP_CALL,
    OP_CALLN,
    OP_LNOT,
    OP_BNOT,
    OP_UMINUS,
    OP_LOR,
    OP_LAND,
    OP_BOR,
    OP_XOR,
    OP_BAND,
    OP_EQ,
    OP_NE,
    OP_GT,
    OP_LT,
    OP_GE,
    OP_LE,
    OP_PLUS,
    OP_MINUS,
    OP_MULT,
    OP_DIV,
    OP_MOD,
    OP_POWER,
    OP_FACTORIAL,
    OP_BOOL,
    OP_JUMP,
    OP_JUMPZ,
    OP_JUMPNZ,
    OP_JTERN,
    OP_FIRST_BUILTIN,
    OP_COUNT = 69
};

extern num_value stack[EVAL_STACK_DEPTH];
extern int s_p;
extern bool undefined;
void check_stack();
void evaluate_at(const action_table *at, num_value *result);
// Evaluates at for n samples of fn's first dummy (and second, when y is given) as complex
// values with zero imaginary part: out[i] and undef[i] are what evaluate_at would give for
// sample i (undef[i]: the undefined flag). The floating-point status and errno are read once
// for the whole run when the table can have no side effect (no rand() within reach), and a
// run that raised any is done again sample by sample.
void evaluate_samples(const action_table *at, udf_entry *fn, const double *x, const double *y,
                      int n, num_value *out, bool *undef);
void int_check(const num_value *v);

// The reports of a full or empty stack, kept out of line so the pushes and pops stay small.
[[noreturn]] void stack_overflow();
[[noreturn]] void stack_underflow();

// Stack values are written and read one field at a time. Left alone, the compiler pairs
// the two parts into one 16-byte store that later 8-byte reads (or the reverse) cannot take
// from the store buffer, a stall on every operator; the empty asm keeps the stores apart.
#if defined(__GNUC__)
#define TRELVIX_PART_FENCE() asm("" ::: "memory")
#else
#define TRELVIX_PART_FENCE() ((void)0)
#endif

// Field-wise access for the handlers' hot paths (see push).
inline void copy_value(num_value *to, const num_value *from) {
    to->kind = from->kind;
    to->ival = from->ival;
    to->re = from->re;
    TRELVIX_PART_FENCE();
    to->im = from->im;
}
inline void set_int(num_value *v, int32_t i) {
    v->kind = NUM_INT;
    v->ival = i;
    v->re = 0.0;
    v->im = 0.0;
}
inline void set_complex(num_value *v, double re, double im) {
    v->kind = NUM_CMPLX;
    v->ival = 0;
    v->re = re;
    TRELVIX_PART_FENCE();
    v->im = im;
}
inline double re_of(const num_value *v) { return v->kind == NUM_INT ? double(v->ival) : v->re; }
inline double im_of(const num_value *v) { return v->kind == NUM_INT ? 0.0 : v->im; }

// The stack operations run several times per opcode, so they are inline. Values move
// field by field: a whole-record copy of a record just written field by field defeats the
// processor's store forwarding and costs more than the arithmetic.
inline void reset_stack() { s_p = -1; }

inline void push(const num_value *v) {
    if (s_p >= EVAL_STACK_DEPTH - 1) [[unlikely]]
        stack_overflow();
    copy_value(&stack[++s_p], v);
}

inline num_value *pop(num_value *v) {
    if (s_p < 0) [[unlikely]]
        stack_underflow();
    copy_value(v, &stack[s_p--]);
    return v;
}

// The top of the stack, which a one-argument handler replaces by its result.
inline num_value *top_value() {
    if (s_p < 0) [[unlikely]]
        stack_underflow();
    return &stack[s_p];
}

// Pushes for the handlers (the stack limits are checked as by push).
inline void push_int(int32_t i) {
    if (s_p >= EVAL_STACK_DEPTH - 1) [[unlikely]]
        stack_overflow();
    set_int(&stack[++s_p], i);
}

inline void push_complex(double re, double im) {
    if (s_p >= EVAL_STACK_DEPTH - 1) [[unlikely]]
        stack_overflow();
    set_complex(&stack[++s_p], re, im);
}

// The one checked double-to-int32 conversion: false when d is NaN or out of range.
bool checked_int(double d, int32_t *out);

int f_push(argument *x);
int f_pushc(argument *x);
int f_pushd1(argument *x);
int f_pushd2(argument *x);
int f_pushd(argument *x);
int f_call(argument *x);
int f_calln(argument *x);
int f_lnot(argument *x);
int f_bnot(argument *x);
int f_uminus(argument *x);
int f_lor(argument *x);
int f_land(argument *x);
int f_bor(argument *x);
int f_xor(argument *x);
int f_band(argument *x);
int f_eq(argument *x);
int f_ne(argument *x);
int f_gt(argument *x);
int f_lt(argument *x);
int f_ge(argument *x);
int f_le(argument *x);
int f_plus(argument *x);
int f_minus(argument *x);
int f_mult(argument *x);
int f_div(argument *x);
int f_mod(argument *x);
int f_power(argument *x);
int f_factorial(argument *x);
int f_bool(argument *x);
int f_jump(argument *x);
int f_jumpz(argument *x);
int f_jumpnz(argument *x);
int f_jtern(argument *x);
