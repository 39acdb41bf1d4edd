// Labels, arrows and tic definitions: their lists, tags and parsers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "expr/scanner.h"
#include "settings/setshow.h"

namespace {

// Feeds one command line to set_command through the globals input_line, num_tokens and c_token.
// The result is false when the command aborts and also when it returns with words left over, so
// callers can't tell the two apart.
bool run(const char *line) {
    std::strncpy(input_line, line, LINE_CAPACITY);
    // strncpy writes no terminator when the line fills all LINE_CAPACITY characters.
    input_line[LINE_CAPACITY] = '\0';
    num_tokens = scanner(input_line);
    c_token = 0;
    try {
        set_command();
    } catch (const command_abort &) { return false; }
    return END_OF_COMMAND();
}

// The tags come in list order, so comparing them checks the sorting as well as the content.
std::vector<int> label_tags() {
    std::vector<int> tags;
    for (user_label *l = first_label.get(); l; l = l->next.get()) tags.push_back(l->tag);
    return tags;
}

user_label *label(int tag) {
    for (user_label *l = first_label.get(); l; l = l->next.get())
        if (l->tag == tag) return l;
    return nullptr;
}

user_arrow *arrow(int tag) {
    for (user_arrow *a = first_arrow.get(); a; a = a->next.get())
        if (a->tag == tag) return a;
    return nullptr;
}

// The lists are globals that outlive a test, so they are emptied before and after each one;
// without that, automatic tags would depend on the tests run earlier.
struct Lists : ::testing::Test {
    void SetUp() override {
        first_label.reset();
        first_arrow.reset();
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(Lists, LabelTagsFillTheLowestGap) {
    EXPECT_TRUE(run("set label 'a' at 1,1"));
    EXPECT_EQ(label_tags(), std::vector<int>{1});
    ASSERT_TRUE(run("set label 4 'd'"));
    ASSERT_TRUE(run("set label 2 'b'"));
    // Tags 1, 2 and 4 are taken, so a label without a tag gets 3 and is placed between 2 and 4.
    EXPECT_TRUE(run("set label 'x' at 1,1"));
    EXPECT_EQ(label_tags(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(label(3)->text, "x");
    EXPECT_TRUE(run("set label 2.7 'c'"));
    EXPECT_EQ(label(2)->text, "c");
    EXPECT_FALSE(run("set label 0 'a'"));
    EXPECT_FALSE(run("set label -3 'a'"));
    EXPECT_FALSE(run("set label 1e20 'a'"));
    EXPECT_EQ(label_tags(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Lists, LabelUpdateChangesOnlyWhatIsGiven) {
    ASSERT_TRUE(run("set label 2 'a' right at 1,2"));
    EXPECT_TRUE(run("set label 2 'b'"));
    // This pointer is used again after later commands, so the test relies on an update changing
    // the entry in place instead of replacing it.
    user_label *l = label(2);
    EXPECT_EQ(l->text, "b");
    // Justification is kept as a number: 2 for right, 1 for centre, and 0 in a label that was
    // given none.
    EXPECT_EQ(l->justification, 2);
    EXPECT_EQ(l->x, 1);
    EXPECT_EQ(l->y, 2);
    EXPECT_TRUE(run("set label 2 at 3,4"));
    EXPECT_EQ(l->x, 3);
    EXPECT_EQ(l->y, 4);
    EXPECT_EQ(l->z, 0);
    EXPECT_EQ(l->text, "b");
    EXPECT_EQ(l->justification, 2);

    EXPECT_TRUE(run("set label 5"));
    user_label *e = label(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, "");
    EXPECT_EQ(e->justification, 0);
    EXPECT_EQ(e->x, 0);

    EXPECT_TRUE(run("set label 6 'a' centre at 1,2"));
    EXPECT_EQ(label(6)->justification, 1);
    EXPECT_TRUE(run("set label 7 'a' at 1,2,5 center"));
    EXPECT_EQ(label(7)->justification, 1);
    EXPECT_EQ(label(7)->z, 5);
}

// Some of these lines go wrong only at the end: the last has a full new text and position before
// the stray 'x'. The list must still hold the old values, so nothing may be stored until the whole
// line has been read.
TEST_F(Lists, FailingLabelLeavesListAlone) {
    ASSERT_TRUE(run("set label 1 'keep' at 1,1"));
    const char *bad[] = {
        "set label 1 'a' left at 1,2 right",  // only one justification
        "set label 1 'a' middle",             // bad syntax
        "set label 1 'a' at",                 // coordinates expected
        "set label 1 'a' at 1 2",             // ',' expected
        "set label 1 'a' at 1,2 left 3",      // extraenous
        "set label 1 'new' at 9,9 'x'",
    };
    for (const char *line : bad) {
        EXPECT_FALSE(run(line)) << line;
        ASSERT_EQ(label_tags(), std::vector<int>{1});
        EXPECT_EQ(label(1)->text, "keep") << line;
        EXPECT_EQ(label(1)->x, 1) << line;
    }
}

TEST_F(Lists, LongLabelIsKeptWhole) {
    // The line holds at most 1024 characters, so a label text is cut there at the latest.
    std::string line = "set label 3 '" + std::string(1000, 'w') + "' at 0,0";
    // The command is 13 + 1000 + 8 = 1021 characters long, so it just fits in the line.
    EXPECT_TRUE(run(line.c_str()));
    EXPECT_EQ(label(3)->text.size(), 1000u);
}

TEST_F(Lists, NolabelDeletesOneOrAll) {
    run("set label 1 'a'");
    run("set label 2 'b'");
    run("set label 3 'c'");
    EXPECT_FALSE(run("set nolabel 7"));
    EXPECT_FALSE(run("set nolabel 1 2"));
    EXPECT_FALSE(run("set nolabel 0"));
    EXPECT_EQ(label_tags(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(run("set nolabel 2"));
    EXPECT_EQ(label_tags(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(run("set nolabel 1"));
    EXPECT_EQ(label_tags(), std::vector<int>{3});
    EXPECT_TRUE(run("set label 'z'"));
    EXPECT_EQ(label_tags(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(run("set nolabel"));
    EXPECT_TRUE(label_tags().empty());
}

TEST_F(Lists, ArrowsPartsAndHead) {
    EXPECT_TRUE(run("set arrow to 1,1"));
    user_arrow *a = arrow(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sx, 0);
    EXPECT_EQ(a->ex, 1);
    EXPECT_EQ(a->ey, 1);
    EXPECT_EQ(a->ez, 0);
    EXPECT_EQ(a->head, 1);
    EXPECT_TRUE(run("set arrow 2 to 2,2 from 1,1,1"));
    EXPECT_EQ(arrow(2)->sz, 1);
    EXPECT_EQ(arrow(2)->ex, 2);
    // A second "from" is refused, and arrow 3 must not appear half built from the parts already
    // read.
    EXPECT_FALSE(run("set arrow 3 from 1,1 to 2,2 from 3,3"));
    EXPECT_EQ(arrow(3), nullptr);
    EXPECT_TRUE(run("set arrow 1 nohead"));
    EXPECT_EQ(arrow(1)->head, 0);
    EXPECT_EQ(arrow(1)->ex, 1);
    // Unlike a label's justification, the head is not kept on update: leaving out nohead turns it
    // back on.
    EXPECT_TRUE(run("set arrow 1 to 5,5"));
    EXPECT_EQ(arrow(1)->head, 1);
    EXPECT_EQ(arrow(1)->ex, 5);
    // Order matters: nohead then head is accepted and ends with a head, while head then nohead is
    // refused in the list below.
    EXPECT_TRUE(run("set arrow 1 nohead head"));
    EXPECT_EQ(arrow(1)->head, 1);
    const char *bad[] = {"set arrow 0 to 1,1", "set arrow from", "set arrow to",
                         "set arrow 1 to 1,1 head nohead", "set arrow 1 to 1 1"};
    for (const char *line : bad) EXPECT_FALSE(run(line)) << line;
    EXPECT_EQ(arrow(1)->ex, 5);
    EXPECT_FALSE(run("set noarrow 9"));
    EXPECT_TRUE(run("set noarrow 1"));
    EXPECT_EQ(arrow(1), nullptr);
    EXPECT_TRUE(run("set noarrow"));
    EXPECT_EQ(first_arrow, nullptr);
}

// A falling series is stored as a rising one: the old start becomes the end, the increment loses
// its sign and the new start is the last step reached. For 10,-3,1 that is 10 + 2 * -3 = 4. A
// series without an end gets SCALE_LIMIT.
TEST(TicDefinitions, SeriesFormsAndReversal) {
    struct {
        const char *line;
        double start, incr, end;
    } ok[] = {
        {"set xtics 0,0.5", 0, 0.5, SCALE_LIMIT},
        {"set xtics 10,-2,0", 0, 2, 10},
        {"set xtics 10,-3,1", 4, 3, 10},  // n = floor((1.01 - 10) / -3) = 2
        {"set xtics 5,0,5", 5, 0, 5},
        {"set xtics -1,0.25,1", -1, 0.25, 1},
    };
    for (const auto &c : ok) {
        ASSERT_TRUE(run(c.line)) << c.line;
        EXPECT_EQ(xticdef.kind, TIC_SERIES) << c.line;
        EXPECT_DOUBLE_EQ(xticdef.start, c.start) << c.line;
        EXPECT_DOUBLE_EQ(xticdef.increment, c.incr) << c.line;
        EXPECT_DOUBLE_EQ(xticdef.end, c.end) << c.line;
    }
    const char *bad[] = {"set xtics 0,-1,10",   "set xtics 0,0", "set xtics 10,1,0",
                         "set xtics 0,1,10,20", "set xtics 0 1", "set xtics 0,1 2"};
    for (const char *line : bad) {
        EXPECT_FALSE(run(line)) << line;
        // These are the values left by the last accepted line above, so the order of that table
        // matters.
        EXPECT_EQ(xticdef.start, -1) << line;
        EXPECT_EQ(xticdef.increment, 0.25) << line;
    }
}

TEST(TicDefinitions, UserListsAndKinds) {
    ASSERT_TRUE(run("set ytics ('low' 0, 'high' 10, 5)"));
    ASSERT_EQ(yticdef.kind, TIC_USER);
    tic_mark *m = yticdef.first_mark.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->label, "low");
    EXPECT_EQ(m->position, 0);
    m = m->next.get();
    EXPECT_EQ(m->label, "high");
    m = m->next.get();
    EXPECT_FALSE(m->label.has_value());
    EXPECT_EQ(m->position, 5);
    EXPECT_EQ(m->next, nullptr);

    ytics = false;
    const char *bad[] = {"set ytics (0, 5", "set ytics ('a' 1 'b' 2)", "set ytics (",
                         "set ytics (1,"};
    for (const char *line : bad) {
        EXPECT_FALSE(run(line)) << line;
        EXPECT_TRUE(ytics) << line;  // switched on before the list was read
        ASSERT_EQ(yticdef.kind, TIC_USER) << line;
        // The finished list from the first command stays in place until a new one has been read
        // completely.
        EXPECT_EQ(yticdef.first_mark->label, "low") << line;
    }

    std::string long_label = "set ytics ('" + std::string(60, 'q') + "' 1)";
    ASSERT_TRUE(run(long_label.c_str()));
    EXPECT_EQ(yticdef.first_mark->label->size(), 50u);

    // Switching the tics off clears just the flag; the definition stays, while a change of kind
    // below drops the marks.
    EXPECT_TRUE(run("set noytics"));
    EXPECT_FALSE(ytics);
    EXPECT_EQ(yticdef.kind, TIC_USER);
    EXPECT_NE(yticdef.first_mark, nullptr);
    EXPECT_TRUE(run("set ymtics"));
    EXPECT_TRUE(ytics);
    EXPECT_EQ(yticdef.kind, TIC_MONTH);
    EXPECT_EQ(yticdef.first_mark, nullptr);
    EXPECT_TRUE(run("set ydtics"));
    EXPECT_EQ(yticdef.kind, TIC_DAY);
    // Marks are put back so that the next command has something to clear.
    run("set ytics (1)");
    EXPECT_TRUE(run("set ytics"));
    EXPECT_EQ(yticdef.kind, TIC_COMPUTED);
    EXPECT_EQ(yticdef.first_mark, nullptr);
    run("set ytics (1)");
    EXPECT_TRUE(run("set ytics 0,1"));
    EXPECT_EQ(yticdef.first_mark, nullptr);
    // yticdef is global and this suite has no fixture, so the test ends by putting back computed
    // tics.
    EXPECT_TRUE(run("set ytics"));
}
