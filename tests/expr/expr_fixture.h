// Compiles and evaluates lines the way the command level does, for the expression tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "expr/scanner.h"

struct eval_result {
    num_value v;
    bool undef;
};

inline void scan_text(const std::string &text) {
    std::snprintf(input_line, sizeof input_line, "%s", text.c_str());
    num_tokens = scanner(input_line);
    c_token = 0;
}

inline void clear_dummies() {
    for (auto &d : c_dummy_var) d.clear();
    dummy_func = nullptr;
}

inline eval_result eval_text(const std::string &text) {
    clear_dummies();
    scan_text(text);
    eval_result r;
    evaluate_at(temp_at(), &r.v);
    r.undef = undefined;
    return r;
}

// Defines name(params) = body as the define command does.
inline void define_function(const std::string &name, const std::vector<std::string> &params,
                            const std::string &body) {
    clear_dummies();
    scan_text(name);
    udf_entry *f = add_udf(0);
    for (size_t i = 0; i < params.size(); i++) c_dummy_var[i] = params[i];
    dummy_func = f;
    scan_text(body);
    f->code = perm_at();
    std::string text = name + "(";
    for (size_t i = 0; i < params.size(); i++) text += (i ? "," : "") + params[i];
    f->text = text + ") = " + body;
    f->has_text = true;
    clear_dummies();
}

inline void set_variable(const std::string &name, const num_value &v) {
    scan_text(name);
    udv_entry *u = add_udv(0);
    u->value = v;
    u->is_undefined = false;
}
