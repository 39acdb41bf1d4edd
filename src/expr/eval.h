// Compiled expressions (action tables), user variables and functions, and the entry
// points through which the rest of the system compiles and evaluates expressions.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/util.h"
#include "core/value.h"

constexpr int ACTION_CAPACITY = 150;

struct udf_entry;

struct udv_entry {
    udv_entry *next = nullptr;
    std::string name;  // stored whole
    bool is_undefined = true;
    num_value value;
};

union argument {
    udv_entry *var;
    udf_entry *fn;
    num_value constant;
    int offset;
    argument() : offset(0) {}
};

struct action_entry {
    int op = 0;
    argument arg;
};

struct action_table {
    int count = 0;
    std::vector<action_entry> entries;
};

struct udf_entry {
    udf_entry *next = nullptr;
    std::string name;                    // stored whole
    std::unique_ptr<action_table> code;  // null: not (yet) defined
    std::string text;                    // definition as typed; empty when none
    bool has_text = false;
    num_value params[DUMMY_LIMIT];
};

extern udv_entry udv_pi;
extern udv_entry *first_udv;
extern udf_entry *first_udf;
extern udf_entry *dummy_func;

action_table *temp_at();
std::unique_ptr<action_table> perm_at();
num_value *const_express(num_value *v);
// The numbers that options and plot items read: the real part or the magnitude of a constant
// expression, or its real part truncated towards zero as an int. Out of the int range the
// last fails with message at the expression's first token instead of converting.
double real_expression();
double magnitude_expression();
int int_expression(const std::string &message = "integer value out of range");
argument *add_action(int op);
udv_entry *add_udv(int t);
udf_entry *add_udf(int t);
int standard(int t);
void execute_at(const action_table *at);
// A variable or function definition at c_token.
void define();

void show_at();
void disp_at(const action_table *at, int level);
void show_functions();
void disp_value(FILE *fp, const num_value *v);
const char *num_to_str(double d);
