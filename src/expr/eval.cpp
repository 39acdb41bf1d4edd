// placeholder until the evaluator lands
#include "expr/eval.h"
udv_entry udv_pi;
udv_entry *first_udv = &udv_pi;
udf_entry *first_udf = nullptr;
udf_entry *dummy_func = nullptr;
action_table *temp_at() { int_error("expressions not available", c_token); }
std::unique_ptr<action_table> perm_at() { int_error("expressions not available", c_token); }
num_value *const_express(num_value *) { int_error("expressions not available", c_token); }
udv_entry *add_udv(int t) { int_error("expressions not available", t); }
udf_entry *add_udf(int t) { int_error("expressions not available", t); }
void disp_value(FILE *, const num_value *) {}
void show_functions() {}
void show_at() {}
