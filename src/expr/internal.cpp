// The evaluation stack machine and the operators (opcodes 0 to 32).
// Arithmetic faults are never left to hardware traps: integer division is tested before it
// is done, integer overflow wraps through uint32_t, and library errors are read back from
// errno and the floating-point status flags once the evaluation has run.
#include "expr/internal.h"

#include "expr/standard.h"

#include "expr/complex_arith.h"
#include "expr/specfun.h"

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <cmath>
#if defined(__x86_64__) && defined(__SSE2__)
#include <xmmintrin.h>
#endif

num_value stack[EVAL_STACK_DEPTH];
int s_p = -1;
bool undefined = false;

namespace {

int call_depth = 0;

// Underflow is not among these: a result that rounds to zero is a usable value.
constexpr int FAULT_FLAGS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

#if defined(__x86_64__) && defined(__SSE2__)
// Double arithmetic and the double library functions run on SSE here. Its status register
// alone is read several times faster than fetestexcept, which also stores the x87 word and
// stalls on reading it back; the x87 flags are consulted when the library reported a
// range error.
int fault_flags() {
    return int(_mm_getcsr() & (_MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW));
}
void clear_fault_flags() {
    _mm_setcsr(_mm_getcsr() &
               ~unsigned(_MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW));
    std::feclearexcept(FAULT_FLAGS);
}
// Starting clean costs one write of the status register: reading it first, to see whether
// there is anything to clear, waits for the read to come back, and that wait is the larger
// part of a cheap evaluation. Nothing here changes the rounding mode or the exception masks.
void start_clean() {
    static const unsigned clean =
        _mm_getcsr() & ~unsigned(_MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW);
    _mm_setcsr(clean);
}
#else
int fault_flags() { return std::fetestexcept(FAULT_FLAGS); }
void clear_fault_flags() { std::feclearexcept(FAULT_FLAGS); }
void start_clean() {
    if (fault_flags()) clear_fault_flags();
}
#endif

int32_t wrap(uint32_t u) { return static_cast<int32_t>(u); }
uint32_t as_u(int32_t i) { return static_cast<uint32_t>(i); }

// a**e modulo 2^32, in O(log e) steps.
uint32_t ipow(uint32_t base, uint32_t e) {
    uint32_t r = 1;
    while (e) {
        if (e & 1u) r *= base;
        base *= base;
        e >>= 1;
    }
    return r;
}

// The hot operators take the stack index by reference: the dispatch loop keeps it in a
// register and stores it back only around table calls and before an error report.
[[noreturn, gnu::cold, gnu::noinline]] void underflow_at(int sp) {
    s_p = sp;
    stack_underflow();
}
[[noreturn, gnu::cold, gnu::noinline]] void overflow_at(int sp) {
    s_p = sp;
    stack_overflow();
}

inline void push_at(int &sp, const num_value *v) {
    if (sp >= EVAL_STACK_DEPTH - 1) [[unlikely]]
        overflow_at(sp);
    copy_value(&stack[++sp], v);
}

// The two operands of a binary operator, in place: the result goes where a was.
inline void operands(int &sp, num_value **a, num_value **b) {
    if (sp < 1) [[unlikely]]
        underflow_at(sp);
    *b = &stack[sp--];
    *a = &stack[sp];
}

void pop2(num_value *a, num_value *b) {
    pop(b);
    pop(a);
}

// Counts one nested user-function call for as long as it runs, also when an error unwinds.
struct depth_guard {
    depth_guard() {
        if (call_depth >= CALL_DEPTH_LIMIT) int_error("recursion depth exceeded", WITHOUT_CARET);
        ++call_depth;
    }
    ~depth_guard() { --call_depth; }
    depth_guard(const depth_guard &) = delete;
    depth_guard &operator=(const depth_guard &) = delete;
};

// Puts a function's parameters back after its body has run, however it ends.
struct param_guard {
    udf_entry *udf;
    int n;
    num_value saved[DUMMY_LIMIT];
    param_guard(udf_entry *f, int count) : udf(f), n(count) {
        for (int i = 0; i < n; i++) copy_value(&saved[i], &udf->params[i]);
    }
    ~param_guard() {
        for (int i = 0; i < n; i++) copy_value(&udf->params[i], &saved[i]);
    }
    param_guard(const param_guard &) = delete;
    param_guard &operator=(const param_guard &) = delete;
};

void require_body(const udf_entry *udf) {
    if (!udf->code) int_error("undefined function: " + udf->name, WITHOUT_CARET);
}

}  // namespace

bool checked_int(double d, int32_t *out) {
    // Truncation toward zero is defined exactly when the result fits.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return false;
    *out = static_cast<int32_t>(d);
    return true;
}

void stack_overflow() { int_error("stack overflow", WITHOUT_CARET); }
void stack_underflow() { int_error("stack underflow", WITHOUT_CARET); }

void check_stack() {
    if (s_p != -1) fputs("\nwarning:  internal error--stack not empty!\n", stderr);
}

void evaluate_at(const action_table *at, num_value *result) {
    undefined = false;
    errno = 0;
    start_clean();
    reset_stack();
    execute_at(at);
    if (errno == EDOM || fault_flags() ||
        (errno == ERANGE && std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW))) {
        undefined = true;
        // Also the x87 flags, which the library may have raised: the next evaluation
        // starts with none.
        clear_fault_flags();
    } else {
        pop(result);
        check_stack();
    }
    double r = re_of(result);
    if (r > RESULT_LIMIT || r < -RESULT_LIMIT) undefined = true;
}

namespace {

// Whether evaluating at can change anything but its result: rand() anywhere it can reach,
// through user functions too (each looked at once, so recursion ends). Tables beyond the
// first 64 count as having one.
struct seen_tables {
    const action_table *at[64];
    int n = 0;
};

bool has_side_effect(const action_table *at, seen_tables &seen) {
    if (!at || std::find(seen.at, seen.at + seen.n, at) != seen.at + seen.n) return false;
    if (seen.n == 64) return true;
    seen.at[seen.n++] = at;
    for (int i = 0; i < at->count; i++) {
        const action_entry &x = at->entries[static_cast<size_t>(i)];
        if (ft[x.op].func == f_rand) return true;
        if ((x.op == OP_CALL || x.op == OP_CALLN) && has_side_effect(x.arg.fn->code.get(), seen))
            return true;
    }
    return false;
}

inline void set_sample(udf_entry *fn, const double *x, const double *y, int i) {
    set_complex(&fn->params[0], x[i], 0.0);
    if (y) set_complex(&fn->params[1], y[i], 0.0);
}

// The longest run done operator by operator.
constexpr int VRUN = 256;

bool vector_samples(const action_table *at, udf_entry *fn, const double *x, const double *y, int m,
                    num_value *out, bool *undef);

}  // namespace

void evaluate_samples(const action_table *at, udf_entry *fn, const double *x, const double *y,
                      int n, num_value *out, bool *undef) {
    if (n > VRUN) {
        for (int i = 0; i < n; i += VRUN)
            evaluate_samples(at, fn, x + i, y ? y + i : nullptr, std::min(VRUN, n - i), out + i,
                             undef + i);
        return;
    }
    if (vector_samples(at, fn, x, y, n, out, undef)) return;
    seen_tables seen;
    bool clean = !has_side_effect(at, seen);
    if (clean) {
        // One status read for the run. The operators' own undefined results (a division
        // by zero) are seen per sample; the library's errno and flags only at the end.
        int *err = &errno;
        *err = 0;
        start_clean();
        for (int i = 0; i < n; i++) {
            set_sample(fn, x, y, i);
            undefined = false;
            reset_stack();
            execute_at(at);
            pop(&out[i]);
            check_stack();
            double r = re_of(&out[i]);
            undef[i] = undefined || r > RESULT_LIMIT || r < -RESULT_LIMIT;
        }
        clean = *err == 0 && !fault_flags();
        if (!clean) clear_fault_flags();
    }
    if (!clean) {
        for (int i = 0; i < n; i++) {
            set_sample(fn, x, y, i);
            evaluate_at(at, &out[i]);
            undef[i] = undefined;
        }
    }
}

void int_check(const num_value *v) {
    if (v->kind != NUM_INT) int_error("non-integer passed to boolean operator", WITHOUT_CARET);
}

// ---- operands and calls ----

int f_push(argument *x) {
    udv_entry *udv = x->var;
    if (udv->is_undefined) int_error("undefined variable: " + udv->name, WITHOUT_CARET);
    push(&udv->value);
    return 1;
}

int f_pushc(argument *x) {
    push(&x->constant);
    return 1;
}

int f_pushd1(argument *x) {
    push(&x->fn->params[0]);
    return 1;
}

int f_pushd2(argument *x) {
    push(&x->fn->params[1]);
    return 1;
}

namespace {
[[noreturn, gnu::cold, gnu::noinline]] void bad_dummy_index(int sp) {
    s_p = sp;
    int_error("internal error: bad dummy variable index", WITHOUT_CARET);
}

// The index replaces itself by the parameter it selects.
inline void op_pushd(int &sp, const udf_entry *fn) {
    if (sp < 0) [[unlikely]]
        underflow_at(sp);
    num_value *top = &stack[sp];
    if (top->kind != NUM_INT || top->ival < 0 || top->ival >= DUMMY_LIMIT) [[unlikely]]
        bad_dummy_index(sp - 1);
    copy_value(top, &fn->params[top->ival]);
}
}  // namespace

int f_pushd(argument *x) {
    op_pushd(s_p, x->fn);
    return 1;
}

int f_call(argument *x) {
    udf_entry *udf = x->fn;
    require_body(udf);
    if (interrupt_pending) [[unlikely]]
        check_interrupt();
    depth_guard depth;
    param_guard keep(udf, 1);
    pop(&udf->params[0]);
    execute_at(udf->code.get());
    return 1;
}

int f_calln(argument *x) {
    udf_entry *udf = x->fn;
    require_body(udf);
    if (interrupt_pending) [[unlikely]]
        check_interrupt();
    depth_guard depth;
    num_value count;
    pop(&count);
    int n = count.kind == NUM_INT ? count.ival : 0;
    // Only the parameters this call sets need putting back; a nested call keeps its own.
    param_guard keep(udf, n < 0 ? 0 : n < DUMMY_LIMIT ? n : DUMMY_LIMIT);
    num_value extra;
    for (int i = DUMMY_LIMIT; i < n; i++) pop(&extra);  // arguments without a parameter
    for (int i = (n < DUMMY_LIMIT ? n : DUMMY_LIMIT) - 1; i >= 0; i--) pop(&udf->params[i]);
    execute_at(udf->code.get());
    return 1;
}

// ---- integer-only operators ----

int f_lnot(argument *) {
    num_value a;
    int_check(pop(&a));
    push_int(a.ival == 0);
    return 1;
}

int f_bnot(argument *) {
    num_value a;
    int_check(pop(&a));
    push_int(~a.ival);
    return 1;
}

namespace {
template <typename Op>
int int_binary(Op op) {
    num_value a, b;
    pop2(&a, &b);
    int_check(&a);
    int_check(&b);
    push_int(op(a.ival, b.ival));
    return 1;
}
}  // namespace

int f_lor(argument *) {
    return int_binary([](int32_t a, int32_t b) { return int32_t(a || b); });
}
int f_land(argument *) {
    return int_binary([](int32_t a, int32_t b) { return int32_t(a && b); });
}
int f_bor(argument *) {
    return int_binary([](int32_t a, int32_t b) { return a | b; });
}
int f_xor(argument *) {
    return int_binary([](int32_t a, int32_t b) { return a ^ b; });
}
int f_band(argument *) {
    return int_binary([](int32_t a, int32_t b) { return a & b; });
}

int f_bool(argument *) {
    if (s_p < 0) [[unlikely]]
        stack_underflow();
    num_value *top = &stack[s_p];
    int_check(top);
    top->ival = top->ival != 0;
    return 1;
}

// ---- jumps ----

int f_jump(argument *x) { return x->offset; }

int f_jumpz(argument *x) {
    if (s_p < 0) [[unlikely]]
        stack_underflow();
    int_check(&stack[s_p]);
    if (stack[s_p].ival == 0) return x->offset;
    --s_p;
    return 1;
}

int f_jumpnz(argument *x) {
    if (s_p < 0) [[unlikely]]
        stack_underflow();
    int_check(&stack[s_p]);
    if (stack[s_p].ival != 0) return x->offset;
    --s_p;
    return 1;
}

int f_jtern(argument *x) {
    num_value c;
    int_check(pop(&c));
    return c.ival == 0 ? x->offset : 1;
}

// ---- comparisons ----

namespace {
bool values_equal(const num_value &a, const num_value &b) {
    if (a.kind == NUM_INT && b.kind == NUM_INT) return a.ival == b.ival;
    return real(&a) == real(&b) && imag(&a) == imag(&b);
}

// Integers compare as integers; otherwise only the real parts count.
template <typename Cmp>
int compare(Cmp cmp) {
    num_value a, b;
    pop2(&a, &b);
    bool r =
        (a.kind == NUM_INT && b.kind == NUM_INT) ? cmp(a.ival, b.ival) : cmp(real(&a), real(&b));
    push_int(r);
    return 1;
}
}  // namespace

int f_eq(argument *) {
    num_value a, b;
    pop2(&a, &b);
    push_int(values_equal(a, b));
    return 1;
}

int f_ne(argument *) {
    num_value a, b;
    pop2(&a, &b);
    push_int(!values_equal(a, b));
    return 1;
}

int f_gt(argument *) {
    return compare([](auto a, auto b) { return a > b; });
}
int f_lt(argument *) {
    return compare([](auto a, auto b) { return a < b; });
}
int f_ge(argument *) {
    return compare([](auto a, auto b) { return a >= b; });
}
int f_le(argument *) {
    return compare([](auto a, auto b) { return a <= b; });
}

// ---- arithmetic ----

// The bodies of the hot operators, shared by their handlers and the dispatch loop.
namespace {

inline void op_uminus(int &sp) {
    if (sp < 0) [[unlikely]]
        underflow_at(sp);
    num_value *a = &stack[sp];
    if (a->kind == NUM_INT)
        a->ival = wrap(0u - as_u(a->ival));
    else
        set_complex(a, -a->re, -a->im);
}

// The arithmetic of a op b into a; the dispatch loop also applies it with b taken straight
// from an operand that was about to be pushed.
inline void plus_into(num_value *a, const num_value *b) {
    if (a->kind == NUM_INT && b->kind == NUM_INT)
        a->ival = wrap(as_u(a->ival) + as_u(b->ival));
    else
        set_complex(a, re_of(a) + re_of(b), im_of(a) + im_of(b));
}

inline void minus_into(num_value *a, const num_value *b) {
    if (a->kind == NUM_INT && b->kind == NUM_INT)
        a->ival = wrap(as_u(a->ival) - as_u(b->ival));
    else
        set_complex(a, re_of(a) - re_of(b), im_of(a) - im_of(b));
}

inline void mult_into(num_value *a, const num_value *b) {
    if (a->kind == NUM_INT && b->kind == NUM_INT) {
        a->ival = wrap(as_u(a->ival) * as_u(b->ival));
    } else {
        double ar = re_of(a), ai = im_of(a), br = re_of(b), bi = im_of(b), r, i;
        complex_multiply(ar, ai, br, bi, &r, &i);
        set_complex(a, r, i);
    }
}

inline void op_plus(int &sp) {
    num_value *a, *b;
    operands(sp, &a, &b);
    plus_into(a, b);
}

inline void op_minus(int &sp) {
    num_value *a, *b;
    operands(sp, &a, &b);
    minus_into(a, b);
}

inline void op_mult(int &sp) {
    num_value *a, *b;
    operands(sp, &a, &b);
    mult_into(a, b);
}

inline void div_into(num_value *a, const num_value *b) {
    if (a->kind == NUM_INT && b->kind == NUM_INT) {
        // Both faults of the machine division are tested, not trapped.
        if (b->ival == 0 || (a->ival == INT32_MIN && b->ival == -1)) {
            undefined = true;
            a->ival = 0;
        } else {
            a->ival = a->ival / b->ival;
        }
        return;
    }
    double ar = re_of(a), ai = im_of(a), br = re_of(b), bi = im_of(b);
    if (bi == 0.0) {
        // A real divisor divides each part: no squared modulus that could overflow.
        if (br == 0.0) {
            undefined = true;
            set_complex(a, 0.0, 0.0);
        } else {
            set_complex(a, ar / br, ai / br);
        }
        return;
    }
    // Scaled, so neither the squared modulus nor the products overflow or underflow.
    cplx_result q = complex_divide(ar, ai, br, bi);
    set_complex(a, q.re, q.im);
}

inline void op_div(int &sp) {
    num_value *a, *b;
    operands(sp, &a, &b);
    div_into(a, b);
}

// An operand push followed by + - * /: the operator applied to the top and the operand in
// place, as the push and the operator would leave it, with the same stack checks. True
// when the next entry was such an operator and has been done.
inline bool fused_operator(int &sp, const action_entry &next, const num_value *b) {
    const int op = next.op;
    if (op < OP_PLUS || op > OP_DIV) return false;
    if (sp >= EVAL_STACK_DEPTH - 1) [[unlikely]]
        overflow_at(sp);
    if (sp < 0) [[unlikely]]
        underflow_at(sp + 1);
    num_value *a = &stack[sp];
    switch (op) {
    case OP_PLUS: plus_into(a, b); break;
    case OP_MINUS: minus_into(a, b); break;
    case OP_MULT: mult_into(a, b); break;
    default: div_into(a, b); break;
    }
    return true;
}

[[noreturn, gnu::cold, gnu::noinline]] void undefined_variable(const udv_entry *udv, int sp) {
    s_p = sp;
    int_error("undefined variable: " + udv->name, WITHOUT_CARET);
}

}  // namespace

int f_uminus(argument *) {
    op_uminus(s_p);
    return 1;
}

int f_plus(argument *) {
    op_plus(s_p);
    return 1;
}

int f_minus(argument *) {
    op_minus(s_p);
    return 1;
}

int f_mult(argument *) {
    op_mult(s_p);
    return 1;
}

int f_div(argument *) {
    op_div(s_p);
    return 1;
}

// The operand pushes and the arithmetic run inline on a register copy of the stack index;
// every other opcode goes through its row of ft, and the jumps move by what their handler
// returns.
void execute_at(const action_table *at) {
    const action_entry *e = at->entries.data();
    int sp = s_p;
    for (int i = 0, n = at->count; i < n;) {
        const action_entry &x = e[i];
        const num_value *operand;
        switch (x.op) {
        case OP_PUSH:
            if (x.arg.var->is_undefined) [[unlikely]]
                undefined_variable(x.arg.var, sp);
            operand = &x.arg.var->value;
            goto push_operand;
        case OP_PUSHC: operand = &x.arg.constant; goto push_operand;
        case OP_PUSHD1: operand = &x.arg.fn->params[0]; goto push_operand;
        case OP_PUSHD2:
            operand = &x.arg.fn->params[1];
        push_operand:
            if (i + 1 < n && fused_operator(sp, e[i + 1], operand)) {
                i += 2;
                continue;
            }
            push_at(sp, operand);
            break;
        case OP_PUSHD: op_pushd(sp, x.arg.fn); break;
        case OP_UMINUS: op_uminus(sp); break;
        case OP_PLUS: op_plus(sp); break;
        case OP_MINUS: op_minus(sp); break;
        case OP_MULT: op_mult(sp); break;
        case OP_DIV: op_div(sp); break;
        case OP_JUMP: i += x.arg.offset; continue;
        default:
            s_p = sp;
            int step = ft[x.op].func(const_cast<argument *>(&x.arg));
            sp = s_p;
            if (x.op >= OP_JUMP && x.op <= OP_JTERN) {
                i += step;
                continue;
            }
            break;
        }
        ++i;
    }
    s_p = sp;
}

int f_mod(argument *) {
    num_value a, b;
    pop2(&a, &b);
    if (a.kind != NUM_INT || b.kind != NUM_INT) int_error("can only mod ints", WITHOUT_CARET);
    if (b.ival == 0 || (a.ival == INT32_MIN && b.ival == -1)) {
        undefined = true;
        push_int(0);
    } else {
        push_int(a.ival % b.ival);
    }
    return 1;
}

int f_power(argument *) {
    num_value a, b;
    pop2(&a, &b);
    if (a.kind == NUM_INT && b.kind == NUM_INT) {
        if (b.ival >= 0) {
            push_int(wrap(ipow(as_u(a.ival), as_u(b.ival))));
        } else if (a.ival == 0) {
            undefined = true;
            push_complex(0.0, 0.0);
        } else {
            // The reciprocal of the wrapped power would be wrong once |a|^|b| leaves 32
            // bits (3**-21); the real power is what the user asked for.
            push_complex(std::pow(double(a.ival), double(b.ival)), 0.0);
        }
        return 1;
    }
    cplx_result r = b.kind == NUM_INT ? complex_int_power(re_of(&a), im_of(&a), b.ival)
                                      : complex_power(re_of(&a), im_of(&a), b.re, b.im);
    if (r.undef) {
        undefined = true;
        r.re = r.im = 0.0;
    }
    push_complex(r.re, r.im);
    return 1;
}

int f_factorial(argument *) {
    num_value a;
    pop(&a);
    if (a.kind != NUM_INT) int_error("factorial (!) argument must be an integer", WITHOUT_CARET);
    double p = 1.0;
    // Beyond 170! the product is infinite; going on would only spin.
    for (int64_t i = a.ival; i >= 2 && !std::isinf(p); --i) p *= double(i);
    push_complex(p, 0.0);
    return 1;
}

// ---- runs of samples, one operator at a time ----
//
// A run of samples is evaluated operator by operator over all its samples at once, so the
// cost of decoding an operator is shared by the run and the arithmetic runs in plain loops.
// Every sample gets the very operations a single evaluation would do, in the same order, so
// each result is the same to the bit. Only straight-line tables qualify (no jumps, no
// rand(), no recursion, calls at most four deep); a value's kind is the same for every
// sample of a run (the dummies are all complex), and an operator that would make it differ
// abandons the run, which is then evaluated sample by sample.
namespace {

constexpr int VCALL_DEPTH = 4;

// One stack entry for a whole run: one value for all samples (a constant, a variable), or
// per-sample values in its own arrays or in a parameter's, which outlives the entry.
struct vslot {
    int kind;
    bool uniform;
    num_value u;
    const int32_t *ival;
    const double *re, *im;
    int32_t own_ival[VRUN];
    double own_re[VRUN], own_im[VRUN];

    bool owns() const { return !uniform && re == own_re; }
    num_value at(int i) const {
        if (uniform) return u;
        num_value v;
        v.kind = kind;
        v.ival = ival[i];
        v.re = re[i];
        v.im = im[i];
        return v;
    }
    void set_uniform(const num_value &v) {
        kind = v.kind;
        uniform = true;
        u = v;
    }
    // Takes from's values without copying its samples: its uniform value or its arrays.
    void borrow(const vslot &from) {
        kind = from.kind;
        uniform = from.uniform;
        u = from.u;
        ival = from.ival;
        re = from.re;
        im = from.im;
    }
    // After the own arrays were written for every sample.
    void own(int k) {
        kind = k;
        uniform = false;
        ival = own_ival;
        re = own_re;
        im = own_im;
    }
};

// Static: a few megabytes of which a run touches only what its table needs.
vslot vstack[EVAL_STACK_DEPTH];
vslot vparams[VCALL_DEPTH + 1][DUMMY_LIMIT];
vslot vscratch[2];
bool vundef[VRUN];

struct vframe {
    const udf_entry *fn;
    bool is_vector[DUMMY_LIMIT];  // else the parameter's value is udf->params (the same for all)
    vslot *params;
    const vframe *outer;
};

bool vector_table(const action_table *at, int depth, const udf_entry **chain) {
    for (int i = 0; i < at->count; i++) {
        const action_entry &x = at->entries[static_cast<size_t>(i)];
        const action_entry *prev = i > 0 ? &at->entries[static_cast<size_t>(i - 1)] : nullptr;
        const bool after_int_constant =
            prev && prev->op == OP_PUSHC && prev->arg.constant.kind == NUM_INT;
        if (x.op >= OP_JUMP && x.op <= OP_JTERN) return false;
        if (ft[x.op].func == f_rand) return false;
        if (x.op == OP_PUSHD && !(after_int_constant && prev->arg.constant.ival >= 0 &&
                                  prev->arg.constant.ival < DUMMY_LIMIT))
            return false;
        if (x.op == OP_CALL || x.op == OP_CALLN) {
            const udf_entry *f = x.arg.fn;
            if (!f->code || depth >= VCALL_DEPTH) return false;
            if (x.op == OP_CALLN && !after_int_constant) return false;
            for (int k = 0; k <= depth; k++)
                if (chain[k] == f) return false;
            chain[depth + 1] = f;
            if (!vector_table(f->code.get(), depth + 1, chain)) return false;
        }
    }
    return true;
}

// A stack entry kept as a parameter: values the stack will overwrite are copied.
void keep_slot(vslot &to, const vslot &from, int m) {
    if (!from.owns()) {  // a uniform value or borrowed arrays: no copy of the samples
        to.borrow(from);
        return;
    }
    std::copy_n(from.own_ival, m, to.own_ival);
    std::copy_n(from.own_re, m, to.own_re);
    std::copy_n(from.own_im, m, to.own_im);
    to.own(from.kind);
}

vslot &vpush(int &sp) {
    if (sp >= EVAL_STACK_DEPTH - 1) [[unlikely]]
        overflow_at(sp);
    return vstack[++sp];
}

void vparam(int &sp, const vframe *fr, const udf_entry *fn, int k) {
    for (; fr; fr = fr->outer)
        if (fr->fn == fn) break;
    vslot &s = vpush(sp);
    if (fr && fr->is_vector[k]) {
        s.borrow(fr->params[k]);
    } else {
        s.set_uniform(fn->params[k]);
    }
}

// Per-sample parts as doubles for the complex arithmetic: a uniform value's once, an
// integer entry's converted into scratch.
struct vparts {
    bool uniform;
    double r0, i0;
    const double *r, *i;
};

vparts parts_of(const vslot &s, vslot &scratch, int m) {
    if (s.uniform) return {true, re_of(&s.u), im_of(&s.u), nullptr, nullptr};
    if (s.kind != NUM_INT) return {false, 0, 0, s.re, s.im};
    for (int i = 0; i < m; i++) {
        scratch.own_re[i] = double(s.ival[i]);
        scratch.own_im[i] = 0.0;
    }
    return {false, 0, 0, scratch.own_re, scratch.own_im};
}

template <bool AU, bool BU, class F>
void vloop(const vparts &a, const vparts &b, double *r, double *s, int m, F f) {
    for (int i = 0; i < m; i++) {
        const double ar = AU ? a.r0 : a.r[i], ai = AU ? a.i0 : a.i[i];
        const double br = BU ? b.r0 : b.r[i], bi = BU ? b.i0 : b.i[i];
        f(ar, ai, br, bi, r[i], s[i], i);
    }
}

template <class F>
void vcomplex(vslot &a, const vslot &b, int m, F f) {
    const vparts pa = parts_of(a, vscratch[0], m), pb = parts_of(b, vscratch[1], m);
    double *r = a.own_re, *s = a.own_im;
    if (pa.uniform && pb.uniform)
        vloop<true, true>(pa, pb, r, s, m, f);
    else if (pa.uniform)
        vloop<true, false>(pa, pb, r, s, m, f);
    else if (pb.uniform)
        vloop<false, true>(pa, pb, r, s, m, f);
    else
        vloop<false, false>(pa, pb, r, s, m, f);
    std::fill_n(a.own_ival, m, 0);
    a.own(NUM_CMPLX);
}

template <class F>
void vinteger(vslot &a, const vslot &b, int m, F f) {
    // Only the integer changes; the other parts stay what they were, as in plus_into.
    for (int i = 0; i < m; i++) {
        const int32_t x = a.uniform ? a.u.ival : a.ival[i];
        const int32_t y = b.uniform ? b.u.ival : b.ival[i];
        a.own_re[i] = a.uniform ? a.u.re : a.re[i];
        a.own_im[i] = a.uniform ? a.u.im : a.im[i];
        a.own_ival[i] = f(x, y, i);
    }
    a.own(NUM_INT);
}

// a op b into a, sample by sample, as plus_into and its kin do it.
void vbinary(int op, vslot &a, const vslot &b, int m) {
    if (a.kind == NUM_INT && b.kind == NUM_INT) {
        switch (op) {
        case OP_PLUS:
            vinteger(a, b, m, [](int32_t x, int32_t y, int) { return wrap(as_u(x) + as_u(y)); });
            break;
        case OP_MINUS:
            vinteger(a, b, m, [](int32_t x, int32_t y, int) { return wrap(as_u(x) - as_u(y)); });
            break;
        case OP_MULT:
            vinteger(a, b, m, [](int32_t x, int32_t y, int) { return wrap(as_u(x) * as_u(y)); });
            break;
        default:
            vinteger(a, b, m, [](int32_t x, int32_t y, int i) {
                if (y == 0 || (x == INT32_MIN && y == -1)) {
                    vundef[i] = true;
                    return int32_t(0);
                }
                return int32_t(x / y);
            });
        }
        return;
    }
    switch (op) {
    case OP_PLUS:
        vcomplex(a, b, m,
                 [](double ar, double ai, double br, double bi, double &r, double &s, int) {
                     r = ar + br;
                     s = ai + bi;
                 });
        break;
    case OP_MINUS:
        vcomplex(a, b, m,
                 [](double ar, double ai, double br, double bi, double &r, double &s, int) {
                     r = ar - br;
                     s = ai - bi;
                 });
        break;
    case OP_MULT:
        vcomplex(a, b, m,
                 [](double ar, double ai, double br, double bi, double &r, double &s, int) {
                     complex_multiply(ar, ai, br, bi, &r, &s);
                 });
        break;
    default:
        vcomplex(a, b, m,
                 [](double ar, double ai, double br, double bi, double &r, double &s, int i) {
                     if (bi == 0.0) {
                         if (br == 0.0) {
                             vundef[i] = true;
                             r = s = 0.0;
                         } else {
                             r = ar / br;
                             s = ai / br;
                         }
                     } else {
                         cplx_result q = complex_divide(ar, ai, br, bi);
                         r = q.re;
                         s = q.im;
                     }
                 });
    }
}

// Any other operator, through its handler, one sample at a time on the real stack. False
// when the samples' results differ in kind or in stack depth.
bool vgeneric(const action_entry &x, int &sp, int m) {
    int new_sp = -2;
    int kind = -1;
    for (int i = 0; i < m; i++) {
        for (int d = 0; d <= sp; d++) {
            const num_value v = vstack[d].at(i);
            copy_value(&stack[d], &v);
        }
        s_p = sp;
        undefined = false;
        ft[x.op].func(const_cast<argument *>(&x.arg));
        if (undefined) vundef[i] = true;
        if (i == 0) {
            new_sp = s_p;
            if (new_sp < 0) return false;
            kind = stack[new_sp].kind;
        } else if (s_p != new_sp || stack[new_sp].kind != kind) {
            return false;
        }
        const num_value &r = stack[new_sp];
        vstack[new_sp].own_ival[i] = r.ival;
        vstack[new_sp].own_re[i] = r.re;
        vstack[new_sp].own_im[i] = r.im;
    }
    vstack[new_sp].own(kind);
    sp = new_sp;
    return true;
}

// sin, cos and exp of real samples, computed as their handlers compute a real argument, but
// without a trip through the real stack for every sample. False when the operator is another
// or a sample is complex, for vgeneric to do.
bool vreal_unary(const action_entry &x, int sp, int m) {
    double (*f)(double);
    const auto handler = ft[x.op].func;
    if (handler == f_sin)
        f = [](double v) { return std::sin(v); };
    else if (handler == f_cos)
        f = [](double v) { return std::cos(v); };
    else if (handler == f_exp)
        f = [](double v) { return std::exp(v); };
    else
        return false;
    if (sp < 0) return false;
    vslot &a = vstack[sp];
    if (a.uniform) {
        if (im_of(&a.u) != 0.0) return false;
        set_complex(&a.u, f(re_of(&a.u)), 0.0);
        return true;
    }
    if (a.kind == NUM_INT) {
        for (int i = 0; i < m; i++) a.own_re[i] = f(double(a.ival[i]));
    } else {
        for (int i = 0; i < m; i++)
            if (a.im[i] != 0.0) return false;
        for (int i = 0; i < m; i++) a.own_re[i] = f(a.re[i]);
    }
    std::fill_n(a.own_im, m, 0.0);
    std::fill_n(a.own_ival, m, 0);
    a.own(NUM_CMPLX);
    return true;
}

bool vexec(const action_table *at, const vframe *fr, int &sp, int m, int depth) {
    for (int i = 0; i < at->count; i++) {
        const action_entry &x = at->entries[static_cast<size_t>(i)];
        switch (x.op) {
        case OP_PUSH:
            if (x.arg.var->is_undefined) undefined_variable(x.arg.var, sp);
            vpush(sp).set_uniform(x.arg.var->value);
            break;
        case OP_PUSHC: vpush(sp).set_uniform(x.arg.constant); break;
        case OP_PUSHD1: vparam(sp, fr, x.arg.fn, 0); break;
        case OP_PUSHD2: vparam(sp, fr, x.arg.fn, 1); break;
        case OP_PUSHD: {
            // The index is the constant pushed just before: it gives way to the parameter.
            if (sp < 0) underflow_at(sp);
            const int k = vstack[sp].at(0).ival;
            --sp;
            vparam(sp, fr, x.arg.fn, k);
            break;
        }
        case OP_UMINUS: {
            if (sp < 0) underflow_at(sp);
            vslot &a = vstack[sp];
            if (a.uniform) {
                num_value v = a.u;
                if (v.kind == NUM_INT)
                    v.ival = wrap(0u - as_u(v.ival));
                else
                    set_complex(&v, -v.re, -v.im);
                a.u = v;
            } else if (a.kind == NUM_INT) {
                for (int k = 0; k < m; k++) {
                    a.own_ival[k] = wrap(0u - as_u(a.ival[k]));
                    a.own_re[k] = a.re[k];
                    a.own_im[k] = a.im[k];
                }
                a.own(NUM_INT);
            } else {
                for (int k = 0; k < m; k++) {
                    a.own_ival[k] = 0;
                    a.own_re[k] = -a.re[k];
                    a.own_im[k] = -a.im[k];
                }
                a.own(NUM_CMPLX);
            }
            break;
        }
        case OP_PLUS:
        case OP_MINUS:
        case OP_MULT:
        case OP_DIV:
            if (sp < 1) underflow_at(sp);
            --sp;
            vbinary(x.op, vstack[sp], vstack[sp + 1], m);
            break;
        case OP_CALL:
        case OP_CALLN: {
            if (interrupt_pending) [[unlikely]]
                check_interrupt();
            if (call_depth + depth >= CALL_DEPTH_LIMIT)
                int_error("recursion depth exceeded", WITHOUT_CARET);
            vframe callee{x.arg.fn, {}, vparams[depth + 1], fr};
            int n = 1;
            if (x.op == OP_CALLN) {
                if (sp < 0) underflow_at(sp);
                const num_value c = vstack[sp].at(0);
                n = c.kind == NUM_INT ? c.ival : 0;
                --sp;
            }
            const int set = n < 0 ? 0 : n < DUMMY_LIMIT ? n : DUMMY_LIMIT;
            for (int k = DUMMY_LIMIT; k < n; k++) {  // arguments without a parameter
                if (sp < 0) underflow_at(sp);
                --sp;
            }
            for (int k = set - 1; k >= 0; k--) {
                if (sp < 0) underflow_at(sp);
                keep_slot(callee.params[k], vstack[sp--], m);
                callee.is_vector[k] = true;
            }
            if (!vexec(x.arg.fn->code.get(), &callee, sp, m, depth + 1)) return false;
            break;
        }
        default:
            if (!vreal_unary(x, sp, m) && !vgeneric(x, sp, m)) return false;
        }
    }
    return true;
}

// The run done operator by operator; false (nothing decided) when it does not qualify.
bool vector_samples(const action_table *at, udf_entry *fn, const double *x, const double *y, int m,
                    num_value *out, bool *undef) {
    if (m <= 0 || m > VRUN) return false;
    const udf_entry *chain[VCALL_DEPTH + 1] = {fn};
    if (!vector_table(at, 0, chain)) return false;
    vframe top{fn, {}, vparams[0], nullptr};
    for (int k = 0; k < (y ? 2 : 1); k++) {
        vslot &p = top.params[k];
        std::copy_n(k == 0 ? x : y, m, p.own_re);
        std::fill_n(p.own_ival, m, 0);
        std::fill_n(p.own_im, m, 0.0);
        p.own(NUM_CMPLX);
        top.is_vector[k] = true;
    }
    std::fill_n(vundef, m, false);
    int *err = &errno;
    *err = 0;
    start_clean();
    int sp = -1;
    if (!vexec(at, &top, sp, m, 0) || sp != 0) return false;
    if (*err != 0 || fault_flags()) {
        clear_fault_flags();
        return false;
    }
    const vslot &r = vstack[0];
    for (int i = 0; i < m; i++) {
        out[i] = r.at(i);
        const double re = re_of(&out[i]);
        undef[i] = vundef[i] || re > RESULT_LIMIT || re < -RESULT_LIMIT;
    }
    // As after single evaluations: the dummies hold the last sample, the stack is empty.
    set_sample(fn, x, y, m - 1);
    undefined = vundef[m - 1];
    reset_stack();
    return true;
}

}  // namespace
