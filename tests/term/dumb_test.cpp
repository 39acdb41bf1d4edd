// The character-cell terminal: line rounding, priorities, text placement, the page
// written to outfile, and the size options.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/util.h"
#include "expr/scanner.h"
#include "term/dumb.h"
#include "term/term.h"

namespace {

constexpr int DUMB_ROW = 2;

void run_set_terminal(const char *line) {
    std::snprintf(input_line, sizeof input_line, "%s", line);
    num_tokens = scanner(input_line);
    c_token = 2;
    set_terminal_cmd();
}

// A small page on which each test draws; the page text comes back through a temp file.
class dumb_page : public ::testing::Test {
protected:
    FILE *saved_out = nullptr;
    FILE *capture = nullptr;

    void SetUp() override {
        saved_out = outfile;
        capture = std::tmpfile();
        ASSERT_NE(capture, nullptr);
        outfile = capture;
        run_set_terminal("set terminal dumb 10 5");
        DUMB_init();
        term_init = true;
        DUMB_graphics();
    }
    void TearDown() override {
        term_reset();
        outfile = saved_out;
        std::fclose(capture);
        run_set_terminal("set terminal dumb 79 24");
    }
    std::string page() {
        std::fseek(capture, 0, SEEK_END);
        long start = std::ftell(capture);
        DUMB_text();
        std::fseek(capture, start, SEEK_SET);
        std::string out;
        int ch;
        while ((ch = std::fgetc(capture)) != EOF) out += char(ch);
        return out;
    }
    void line(int type, unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
        DUMB_linetype(type);
        DUMB_move(x0, y0);
        DUMB_vector(x1, y1);
    }
};

}  // namespace

TEST_F(dumb_page, border_and_axis_lines_have_plus_ends) {
    line(-2, 0, 0, 9, 0);
    line(-1, 4, 1, 4, 4);
    EXPECT_EQ(page(), "\f    +\n    :\n    :\n    +\n+--------+");
}

TEST_F(dumb_page, diagonals_and_zero_length_lines_use_the_diagonal_character) {
    line(-2, 0, 0, 3, 3);
    line(-1, 7, 2, 7, 2);
    EXPECT_EQ(page(), "\f\n   +\n  +    +\n +\n+");
}

// The offset is the exact offset plus one half, truncated toward zero: going left it
// lands one cell nearer the start than rounding would.
TEST_F(dumb_page, steep_lines_round_toward_their_start_when_going_left) {
    run_set_terminal("set terminal dumb 4 7");
    DUMB_init();
    DUMB_graphics();
    line(0, 3, 0, 0, 6);  // offsets 0, 0, -1, -1, -2 for k = 1..5
    EXPECT_EQ(page(), "\f*\n *\n  *\n  *\n   *\n   *\n   *");
    DUMB_graphics();
    line(0, 0, 0, 3, 6);  // offsets 1, 1, 2, 2, 3
    EXPECT_EQ(page(), "\f   *\n   *\n  *\n  *\n *\n *\n*");
}

TEST_F(dumb_page, shallow_lines_going_down_round_toward_their_start) {
    // Row offsets for k = 1..5: trunc(-k/2 + 1/2) = 0, 0, -1, -1, -2; pen of line type 1.
    line(1, 0, 4, 6, 1);
    EXPECT_EQ(page(), "\f###\n   ##\n     #\n      #\n");
}

TEST_F(dumb_page, priorities_decide_which_mark_survives) {
    line(-2, 0, 2, 9, 2);
    line(-1, 0, 2, 9, 2);  // never over the border
    DUMB_point(3, 2, 0);   // point over a line
    line(0, 0, 3, 9, 3);
    line(1, 0, 3, 9, 3);       // the first curve keeps the crossing
    DUMB_point(5, 3, 27);      // 27 mod 26 = 1
    DUMB_put_text(5, 3, "x");  // text over the point
    DUMB_point(8, 3, -1);
    EXPECT_EQ(page(), "\f\n*****x**.*\n+--A-----+\n\n");
}

TEST_F(dumb_page, line_types_wrap_onto_seven_pen_characters) {
    const char *expect[] = {"*", "#", "$", "%", "@", "&", "=", "*", "*"};
    int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 14};
    for (int i = 0; i < 9; i++) {
        DUMB_graphics();
        line(types[i], 0, 0, 0, 0);
        EXPECT_EQ(page(), std::string("\f\n\n\n\n") + expect[i]) << "type " << types[i];
    }
}

TEST_F(dumb_page, text_is_shifted_left_to_fit_and_cut_when_longer_than_the_page) {
    DUMB_put_text(7, 4, "abcdef");
    DUMB_put_text(3, 3, "abcdefghijkl");
    DUMB_put_text(0, 2, "ok");
    EXPECT_EQ(page(), "\f    abcdef\nabcdefghij\nok\n\n");
}

// One cell per character: "äöüß" is 8 bytes but 4 cells, so it fits at column 6 of the
// 10-column page; the 12-character "Température°" is moved to column 0 and cut after 10
// characters; a byte that is no UTF-8 keeps a cell of its own; a border line through a
// character's cell leaves the whole character in place.
TEST_F(dumb_page, utf8_text_takes_one_cell_per_character) {
    DUMB_put_text(6, 4, "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f");
    DUMB_put_text(3, 3, "Temp\xc3\xa9rature\xc2\xb0");
    DUMB_put_text(0, 2, "\xe2\x82\xac\xe9|");
    DUMB_put_text(0, 1, "\xc3\xa9\xc3\xa9");
    DUMB_linetype(-2);
    DUMB_move(1, 1);
    DUMB_vector(1, 0);
    EXPECT_EQ(page(), "\f      \xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\nTemp\xc3\xa9ratur\n"
                      "\xe2\x82\xac\xe9|\n\xc3\xa9\xc3\xa9\n +");
}

TEST_F(dumb_page, arrows_are_runs_of_gt_and_leave_the_pen_alone) {
    DUMB_linetype(2);
    DUMB_move(0, 0);
    DUMB_arrow(9, 4, 6, 1, 1);  // diagonal, pointing down-left
    DUMB_arrow(0, 4, 3, 4, 0);
    DUMB_vector(2, 0);  // continues from (0, 0) with "$"
    EXPECT_EQ(page(), "\f>>>>     >\n        >\n       >\n      >\n$$$");
}

TEST_F(dumb_page, marks_outside_the_page_are_dropped) {
    line(0, 4000000000u, 2, 0, 2);  // far to the right: only the cells on the page
    DUMB_point(10, 0, 0);
    DUMB_put_text(0, 5, "gone");
    DUMB_put_text(2, 4000000000u, "gone");
    line(-1, 5, 4000000000u, 5, 0);
    EXPECT_EQ(page(), "\f     :\n     :\n**********\n     :\n     +");
}

TEST_F(dumb_page, every_page_starts_with_a_form_feed_and_the_last_row_has_no_newline) {
    DUMB_put_text(0, 0, "a");
    std::string first = page();
    DUMB_graphics();
    std::string second = page();
    EXPECT_EQ(first, "\f\n\n\n\na");
    EXPECT_EQ(second, "\f\n\n\n\n");
}

TEST(dumb_options, sizes_are_applied_only_in_pairs) {
    struct {
        const char *line;
        int x, y;
        const char *options;
    } cases[] = {
        {"set terminal dumb", 79, 24, "79 24"},
        {"set terminal dumb 100", 79, 24, "79 24"},
        {"set terminal dumb 100 40", 100, 40, "100 40"},
        {"set terminal dumb", 100, 40, "100 40"},
        {"set terminal dumb 30.9 2*6", 30, 12, "30 12"},
        {"set terminal dumb 79 24", 79, 24, "79 24"},
    };
    for (const auto &c : cases) {
        run_set_terminal(c.line);
        EXPECT_EQ(term, DUMB_ROW);
        EXPECT_EQ(dumb_xmax, c.x) << c.line;
        EXPECT_EQ(dumb_ymax, c.y) << c.line;
        EXPECT_EQ(term_tbl[DUMB_ROW].xmax, unsigned(c.x)) << c.line;
        EXPECT_EQ(term_tbl[DUMB_ROW].ymax, unsigned(c.y)) << c.line;
        EXPECT_EQ(term_options, c.options) << c.line;
        // What the options wrote must be accepted again.
        std::string again = std::string("set terminal dumb ") + term_options;
        run_set_terminal(again.c_str());
        EXPECT_EQ(dumb_xmax, c.x);
        EXPECT_EQ(term_options, c.options);
    }
}

TEST(dumb_options, bad_sizes_are_refused_and_the_old_size_stays) {
    run_set_terminal("set terminal dumb 60 20");
    const char *bad[] = {
        "set terminal dumb 0 10",         "set terminal dumb 10 0",
        "set terminal dumb -5 10",        "set terminal dumb 10 (-5)",
        "set terminal dumb 100000 101",   "set terminal dumb 1e30 1",
        "set terminal dumb 1 1e30",       "set terminal dumb 0.5 10",
        "set terminal dumb 4294967297 1", "set terminal dumb 10000001 1",
    };
    for (const char *line : bad) {
        EXPECT_THROW(run_set_terminal(line), command_abort) << line;
        EXPECT_EQ(dumb_xmax, 60) << line;
        EXPECT_EQ(dumb_ymax, 20) << line;
        EXPECT_EQ(term_tbl[DUMB_ROW].xmax, 60u) << line;
        EXPECT_EQ(term_options, "60 20") << line;
    }
    // The largest allowed page, and a one-cell page, are accepted.
    run_set_terminal("set terminal dumb 10000000 1");
    EXPECT_EQ(dumb_xmax, 10000000);
    run_set_terminal("set terminal dumb 1 1");
    EXPECT_EQ(term_options, "1 1");
    run_set_terminal("set terminal dumb 79 24");
}
