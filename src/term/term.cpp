// placeholder until the terminal table lands
#include "term/term.h"
#include "shell/util.h"
static void nop() {}
static int nop_scale(double, double) { return 0; }
static void nop_uu(unsigned, unsigned) {}
static void nop_i(int) {}
static void nop_text(unsigned, unsigned, const char *) {}
static int nop_ii(int) { return 0; }
static void nop_pt(unsigned, unsigned, int) {}
static void nop_ar(unsigned, unsigned, unsigned, unsigned, int) {}
term_entry term_tbl[] = {
    {"unknown", "Unknown terminal type - not a plotting device", 100, 100, 1, 1, 1, 1, nop, nop, nop,
     nop, nop_scale, nop, nop_uu, nop_uu, nop_i, nop_text, nop_ii, nop_ii, nop_pt, nop_ar},
};
int term = 0;
bool term_init = false;
std::string term_options;
std::string outstr;
void init_terminal() {}
void test_term() { int_error("test not available", c_token); }
void term_reset() {
    if (term != 0 && term_init) { term_tbl[term].reset(); term_init = false; }
}
void set_terminal_cmd() { int_error("set terminal not available", c_token); }
void set_output_cmd() { int_error("set output not available", c_token); }
