// The expression compiler: recursive descent over the token array, one routine per
// precedence level, writing postfix code into the shared action table.
#include <new>

#include "expr/internal.h"

namespace {

// The shared table every compilation writes into; its room is fixed once.
action_table at = [] {
    action_table t;
    t.entries.resize(ACTION_CAPACITY);
    return t;
}();

void express();
void unary();

void require_close() {
    if (!equals(c_token, ")")) int_error("')' expected", c_token);
    c_token++;
}

// The distance runs from the jump entry itself to the next entry to be added: a jump at 3 patched
// when count is 7 gets 4. Being relative, it still holds in the copy made by perm_at.
void set_offset(int from) { at.entries[from].arg.offset = at.count - from; }

// The argument list of a built-in: every expression is left on the stack.
void builtin_call(int op) {
    c_token += 2;
    express();
    while (equals(c_token, ",")) {
        c_token++;
        express();
    }
    require_close();
    add_action(op);
}

void user_call() {
    // The name's token is kept because c_token has moved past the arguments by the time add_udf
    // needs it.
    int name = c_token;
    c_token += 2;
    express();
    int op = OP_CALL;
    if (equals(c_token, ",")) {
        int32_t n = 1;
        while (equals(c_token, ",")) {
            c_token++;
            n++;
            express();
        }
        // With two or more arguments their number goes on the stack above them: f(1,2,3) compiles
        // to 1 2 3, the constant 3, then OP_CALLN. A single argument takes OP_CALL and no count.
        Ginteger(&add_action(OP_PUSHC)->constant, n);
        op = OP_CALLN;
    }
    require_close();
    add_action(op)->fn = add_udf(name);
}

bool is_dummy(int i) {
    return dummy_func && !c_dummy_var[i].empty() && equals(c_token, c_dummy_var[i].c_str());
}

void primary() {
    if (equals(c_token, "(")) {
        c_token++;
        express();
        require_close();
    } else if (isnumber(c_token)) {
        convert(&add_action(OP_PUSHC)->constant, c_token);
        c_token++;
    } else if (isletter(c_token)) {
        // This test precedes the dummy variables, so a name followed by "(" is compiled as a call
        // even when it matches a dummy.
        if (c_token + 1 < num_tokens && equals(c_token + 1, "(")) {
            int op = standard(c_token);
            if (op)
                builtin_call(op);
            else
                user_call();
            // Both call routines have already moved past the ")", so the increment below, meant
            // for one-token names, must not run.
            return;
        }
        if (is_dummy(0)) {
            add_action(OP_PUSHD1)->fn = dummy_func;
        } else if (is_dummy(1)) {
            add_action(OP_PUSHD2)->fn = dummy_func;
        } else if (is_dummy(2)) {
            Ginteger(&add_action(OP_PUSHC)->constant, 2);
            add_action(OP_PUSHD)->fn = dummy_func;
        } else {
            add_action(OP_PUSH)->var = add_udv(c_token);
        }
        c_token++;
    } else {
        int_error("invalid expression ", c_token);
    }
}

// A primary, its factorials, then at most one "**" whose right operand is a unary.
void factor() {
    primary();
    while (equals(c_token, "!")) {
        c_token++;
        add_action(OP_FACTORIAL);
    }
    if (equals(c_token, "**")) {
        c_token++;
        // unary comes back to factor, so powers group from the right: 2**3**2 is 2**9 = 512. It
        // also admits a signed exponent, as in 2**-1.
        unary();
        add_action(OP_POWER);
    }
}

void unary() {
    int op;
    if (equals(c_token, "!"))
        op = OP_LNOT;
    else if (equals(c_token, "~"))
        op = OP_BNOT;
    else if (equals(c_token, "-"))
        op = OP_UMINUS;
    else
        return factor();
    c_token++;
    // The operand, powers included, is compiled before the operator is added, so -2**2 is -(2**2)
    // = -4.
    unary();
    add_action(op);
}

struct binary_op {
    const char *text;
    int op;
};

// One left-associative level: operand, then any number of (operator, operand).
template <size_t N>
void binary_level(void (*operand)(), const binary_op (&ops)[N]) {
    operand();
    for (;;) {
        const binary_op *found = nullptr;
        for (const binary_op &o : ops)
            if (equals(c_token, o.text)) found = &o;
        if (!found) return;
        c_token++;
        operand();
        // Adding the operator before looking for the next one groups from the left: 8-3-2 becomes
        // 8 3 - 2 -, which is 3.
        add_action(found->op);
    }
}

void hterm() {
    static const binary_op ops[] = {{"*", OP_MULT}, {"/", OP_DIV}, {"%", OP_MOD}};
    binary_level(unary, ops);
}
void gterm() {
    static const binary_op ops[] = {{"+", OP_PLUS}, {"-", OP_MINUS}};
    binary_level(hterm, ops);
}
void fterm() {
    static const binary_op ops[] = {{">", OP_GT}, {"<", OP_LT}, {">=", OP_GE}, {"<=", OP_LE}};
    binary_level(gterm, ops);
}
void eterm() {
    static const binary_op ops[] = {{"==", OP_EQ}, {"!=", OP_NE}};
    binary_level(fterm, ops);
}
void dterm() {
    static const binary_op ops[] = {{"&", OP_BAND}};
    binary_level(eterm, ops);
}
void cterm() {
    static const binary_op ops[] = {{"^", OP_XOR}};
    binary_level(dterm, ops);
}
void bterm() {
    static const binary_op ops[] = {{"|", OP_BOR}};
    binary_level(cterm, ops);
}

// "&&" and "||" jump over their right operand when the left one decides; bool then turns
// whichever value is on top into 0 or 1.
void aterm() {
    bterm();
    while (equals(c_token, "&&")) {
        c_token++;
        int p = at.count;
        add_action(OP_JUMPZ);
        bterm();
        // Patched before OP_BOOL is added, so the jump lands on it and both paths pass through it.
        // For a && b the jump is entry 1, b entry 2, and the offset 2 leads to entry 3.
        set_offset(p);
        add_action(OP_BOOL);
    }
}

void xterm() {
    aterm();
    while (equals(c_token, "||")) {
        c_token++;
        int p = at.count;
        add_action(OP_JUMPNZ);
        aterm();
        set_offset(p);
        add_action(OP_BOOL);
    }
}

void express() {
    xterm();
    if (!equals(c_token, "?")) return;
    c_token++;
    int p1 = at.count;
    add_action(OP_JTERN);
    express();
    if (!equals(c_token, ":")) int_error("expecting ':'", c_token);
    c_token++;
    int p2 = at.count;
    add_action(OP_JUMP);
    // Patched only after OP_JUMP is in place, so the third operand starts behind it. For a ? b : c
    // the entries are a, OP_JTERN, b, OP_JUMP, c, with offsets 3 and 2.
    set_offset(p1);
    express();
    set_offset(p2);
}

}  // namespace

argument *add_action(int op) {
    if (at.count >= ACTION_CAPACITY) int_error("action table overflow", WITHOUT_CARET);
    action_entry &e = at.entries[at.count++];
    e.op = op;
    e.arg = argument();
    return &e.arg;
}

// Compiles from c_token and leaves it at the first token the expression cannot use. The result is
// the shared table, which the next compilation overwrites; perm_at gives a copy to keep.
action_table *temp_at() {
    at.count = 0;
    express();
    return &at;
}

std::unique_ptr<action_table> perm_at() {
    temp_at();
    std::unique_ptr<action_table> copy;
    with_memory("action table", [&] {
        copy = std::make_unique<action_table>();
        copy->entries.assign(at.entries.begin(), at.entries.begin() + at.count);
    });
    copy->count = at.count;
    return copy;
}

int standard(int t) {
    for (int i = OP_FIRST_BUILTIN; ft[i].name; i++)
        if (equals(t, ft[i].name)) return i;
    // 0 can mean "no built-in" because it is OP_PUSH, which lies before the first row searched.
    return 0;
}
