// Shared scaffolding for the driver tests: the driver writes to a temporary file, the rows a
// test may change, the current row and outfile are put back afterwards, and what was written
// is read back piece by piece.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/util.h"
#include "expr/scanner.h"
#include "term/term.h"

class DriverTest : public ::testing::Test {
public:
    struct row {
        int index;
        const char *name;  // checked, so a moved row fails loudly instead of testing another
    };

protected:
    // The first row becomes current.
    explicit DriverTest(std::vector<row> rows) : rows_(std::move(rows)) {}

    // The driver's own start and end; they run only when the file is open.
    virtual void prepare() {}
    virtual void finish() {}
    // The option parser options() runs; by default the current row's.
    virtual void parse_options() { term_tbl[term].options(); }

    void SetUp() final {
        saved_term = term;
        saved_out = outfile;
        for (const row &r : rows_) {
            ASSERT_TRUE(r.index >= 0 && r.index < TERM_COUNT) << r.name;
            saved_rows.emplace_back(r.index, term_tbl[r.index]);
            ASSERT_STREQ(term_tbl[r.index].name, r.name);
        }
        if (!rows_.empty()) term = rows_[0].index;
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        outfile = file;
        prepare();
    }
    void TearDown() final {
        if (file) finish();
        outfile = saved_out;
        term = saved_term;
        for (const auto &[index, entry] : saved_rows) term_tbl[index] = entry;
        if (file) std::fclose(file);
    }

    void restore_row(int index) {
        for (const auto &[i, entry] : saved_rows)
            if (i == index) term_tbl[i] = entry;
    }
    // Puts text in the command line and scans it, as the command level would.
    void scan(const std::string &text) {
        std::snprintf(input_line, sizeof input_line, "%s", text.c_str());
        num_tokens = scanner(input_line);
        c_token = 0;
    }
    // Runs the option parser on text and returns the option text.
    std::string options(const std::string &text) {
        scan(text);
        parse_options();
        return term_options;
    }
    // Everything written since the last call.
    std::string output() {
        std::fflush(file);
        long end = std::ftell(file);
        std::string s(static_cast<size_t>(end - taken), '\0');
        std::fseek(file, taken, SEEK_SET);
        s.resize(std::fread(s.data(), 1, s.size(), file));
        std::fseek(file, 0, SEEK_END);
        taken = end;
        return s;
    }

    FILE *file = nullptr;
    long taken = 0;

private:
    std::vector<row> rows_;
    std::vector<std::pair<int, term_entry>> saved_rows;
    int saved_term = 0;
    FILE *saved_out = nullptr;
};
