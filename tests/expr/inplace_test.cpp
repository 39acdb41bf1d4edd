// The dispatch loop runs the operand pushes and the arithmetic in place instead of through
// their rows of ft; both ways must leave the same stack, flag and reports.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "expr_fixture.h"

namespace {

struct outcome {
    int sp;
    bool undef;
    num_value top;
    std::string report;
};

bool same_value(const num_value &a, const num_value &b) {
    if (a.kind != b.kind) return false;
    if (a.kind == NUM_INT) return a.ival == b.ival;
    // Bit for bit, so that signed zeros and NaNs count.
    return std::memcmp(&a.re, &b.re, sizeof a.re) == 0 &&
           std::memcmp(&a.im, &b.im, sizeof a.im) == 0;
}

void expect_same(const outcome &loop, const outcome &row, const std::string &what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(loop.report, row.report);
    EXPECT_EQ(loop.sp, row.sp);
    EXPECT_EQ(loop.undef, row.undef);
    if (loop.sp >= 0 && row.sp == loop.sp) {
        EXPECT_TRUE(same_value(loop.top, row.top))
            << "loop " << loop.top.kind << " " << loop.top.ival << " " << loop.top.re << " "
            << loop.top.im << ", row " << row.top.kind << " " << row.top.ival << " " << row.top.re
            << " " << row.top.im;
    }
}

// Runs body with the stack holding the given values, catching a report.
template <typename F>
outcome run(const std::vector<num_value> &start, F body) {
    reset_stack();
    for (const num_value &v : start) push(&v);
    undefined = false;
    outcome o;
    ::testing::internal::CaptureStderr();
    try {
        body();
    } catch (const command_abort &) { o.report = "aborted"; }
    o.report += ::testing::internal::GetCapturedStderr();
    o.sp = s_p;
    o.undef = undefined;
    if (s_p >= 0) o.top = stack[s_p];
    return o;
}

// The opcode through the dispatch loop and through its row of ft.
void compare(int op, const argument &arg, const std::vector<num_value> &start,
             const std::string &what) {
    action_table t;
    t.count = 1;
    t.entries.resize(1);
    t.entries[0].op = op;
    t.entries[0].arg = arg;
    outcome loop = run(start, [&] { execute_at(&t); });
    argument copy = arg;
    int step = 0;
    outcome row = run(start, [&] { step = ft[op].func(&copy); });
    expect_same(loop, row, std::string(ft[op].name) + " " + what);
    if (row.report.empty()) { EXPECT_EQ(step, 1) << ft[op].name; }
}

num_value I(int32_t i) {
    num_value v;
    return *Ginteger(&v, i);
}
num_value C(double re, double im) {
    num_value v;
    return *Gcomplex(&v, re, im);
}

std::string text_of(const num_value &v) {
    return v.kind == NUM_INT ? std::to_string(v.ival)
                             : "{" + std::to_string(v.re) + "," + std::to_string(v.im) + "}";
}

TEST(InPlace, ArithmeticMatchesTheHandlers) {
    const num_value values[] = {
        I(0),         I(1),           I(-1),        I(7),
        I(-7),        I(3),           I(INT32_MAX), I(INT32_MIN),
        I(65537),     C(0, 0),        C(-0.0, 0),   C(2.5, 0),
        C(-2, 0),     C(1, 2),        C(0, -1.5),   C(1e200, 1e200),
        C(1e-200, 0), C(INFINITY, 0), C(NAN, 1),
    };
    const int binary[] = {OP_PLUS, OP_MINUS, OP_MULT, OP_DIV};
    argument none;
    for (const num_value &a : values) {
        compare(OP_UMINUS, none, {a}, text_of(a));
        for (const num_value &b : values)
            for (int op : binary) compare(op, none, {a, b}, text_of(a) + " " + text_of(b));
    }
    // Too few operands: the same report and the same stack left behind.
    for (int op : binary) {
        compare(op, none, {}, "empty");
        compare(op, none, {I(4)}, "one operand");
    }
    compare(OP_UMINUS, none, {}, "empty");
}

TEST(InPlace, OperandPushesMatchTheHandlers) {
    udv_entry set_var, unset_var;
    set_var.name = "set_var";
    set_var.is_undefined = false;
    set_var.value = C(1.5, -2);
    unset_var.name = "unset_var";
    udf_entry fn;
    fn.params[0] = I(11);
    fn.params[1] = C(0.25, 0);
    fn.params[2] = C(-3, 4);

    argument a;
    a.var = &set_var;
    compare(OP_PUSH, a, {}, "defined");
    a.var = &unset_var;
    compare(OP_PUSH, a, {I(1)}, "undefined");
    a.constant = C(2, 3);
    compare(OP_PUSHC, a, {}, "");
    a.fn = &fn;
    compare(OP_PUSHD1, a, {}, "");
    compare(OP_PUSHD2, a, {}, "");
    for (int32_t index : {0, 1, 2, 3, -1}) compare(OP_PUSHD, a, {I(index)}, std::to_string(index));
    compare(OP_PUSHD, a, {C(2, 0)}, "complex index");
    compare(OP_PUSHD, a, {}, "no index");

    // A full stack refuses one more value, however it is pushed.
    std::vector<num_value> full(EVAL_STACK_DEPTH, I(5));
    a.constant = I(1);
    compare(OP_PUSHC, a, full, "full");
    a.var = &set_var;
    compare(OP_PUSH, a, full, "full");
    a.fn = &fn;
    compare(OP_PUSHD1, a, full, "full");
    compare(OP_PUSHD2, a, full, "full");
}

}  // namespace
