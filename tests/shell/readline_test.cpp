// The line editor as a pure machine: editing codes in, line and screen bytes out. A small
// screen model replays the bytes so every case also checks what the user would see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/readline.h"

namespace {

// Replays backspace, carriage return, newline and printable bytes onto rows of cells; a UTF-8
// continuation byte joins the cell before it.
struct screen {
    // Starts with one empty row, so rows.back() is valid from the first byte. A cell holds a whole
    // character, so col counts characters, not bytes.
    std::vector<std::vector<std::string>> rows{{}};
    size_t col = 0;
    // Writes go to the last row only, and a row grows without wrapping, so even a 1023-character
    // line stays on one row.
    void play(const std::string &bytes) {
        for (char ch : bytes) {
            unsigned char c = static_cast<unsigned char>(ch);
            auto &row = rows.back();
            if (c == '\b') {
                if (col > 0) col--;
            } else if (c == '\r') {
                col = 0;
            } else if (c == '\n') {
                rows.emplace_back();
                col = 0;
            } else if ((c & 0xC0) == 0x80 && col > 0) {
                // The cell was made by the lead byte, so col stays put: c3 a9 sent at column 1
                // fills cell 1 and leaves col at 2.
                row[col - 1] += ch;
            } else {
                // A failed assertion returns from play() only: the rest of these bytes is dropped
                // while the test runs on, marked as failed. Code 27 fails here too, so the editor
                // has to draw without escape sequences.
                ASSERT_TRUE(c >= 32) << "unexpected control byte " << int(c);
                if (row.size() <= col) row.resize(col + 1, " ");
                // Replaces the whole cell, so overwriting a multi-byte character leaves none of
                // its bytes behind.
                row[col++] = std::string(1, ch);
            }
        }
    }
    // Trailing blanks are cut because a cell blanked with a space looks the same to the user as
    // one never written.
    std::string last_row() const {
        std::string s;
        for (auto &cell : rows.back()) s += cell;
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
};

// These are control-key codes, Ctrl-A being 1, Ctrl-B 2 and so on. DEL is therefore Ctrl-D (4),
// while the ASCII delete byte 127 is BS.
constexpr int LEFT = 2, RIGHT = 6, HOME = 1, END = 5, DEL = 4, BS = 127, UP = 16, DOWN = 14;
constexpr int KILL = 11, ERASE = 21, WORD = 23, ENTER = 13, REDRAW = 12;

// Every code goes to the editor singly and its output is replayed at once, so scr follows the
// editor step by step.
struct editor_fixture : ::testing::Test {
    std::vector<std::string> hist;
    std::string prompt = "trelvix> ";
    std::unique_ptr<line_editor> ed;
    screen scr;
    line_editor::result last = line_editor::result::more;

    // Replaces the editor but neither scr nor last. A test that begins again on the same row must
    // reset scr first, or the new prompt lands behind the old line.
    void begin() {
        ed = std::make_unique<line_editor>(prompt.c_str(), hist);
        std::string out;
        ed->start(out);
        scr.play(out);
    }
    void keys(const std::vector<int> &codes) {
        for (int c : codes) {
            std::string out;
            // Only the result of the newest code survives, so a check on last speaks for the final
            // key alone.
            last = ed->key(c, out);
            scr.play(out);
        }
    }
    void type(const std::string &text) {
        // Going through unsigned char keeps bytes from 0x80 up positive: c3 arrives as 195, not as
        // -61 where char is signed.
        for (unsigned char c : text) keys({c});
    }
    // The screen shows the prompt and the line, with the cursor where the editor has it.
    void expect_shown(const std::string &text, int cursor_cells) {
        EXPECT_EQ(ed->text(), text);
        // Trimmed the same way as last_row(). For "set  " the two blanks are thus not compared on
        // the screen; the text and column checks cover them.
        std::string want = prompt + text;
        while (!want.empty() && want.back() == ' ') want.pop_back();
        EXPECT_EQ(scr.last_row(), want);
        EXPECT_EQ(scr.col, prompt.size() + size_t(cursor_cells));
    }
};

TEST_F(editor_fixture, InsertInTheMiddle) {
    begin();
    type("abc");
    keys({LEFT, LEFT});
    // Two moves left from column 3 put the cursor at 1; the insertion takes it to 2.
    type("X");
    expect_shown("aXbc", 2);
    EXPECT_EQ(ed->cursor(), 2);
    keys({ENTER});
    EXPECT_EQ(last, line_editor::result::line);
    EXPECT_EQ(ed->text(), "aXbc");
    EXPECT_EQ(scr.rows.size(), 2u);
}

TEST_F(editor_fixture, MovesAndDeletes) {
    struct edit_case {
        const char *typed;
        std::vector<int> codes;
        const char *text;
        int cursor;
    };
    // ERASE empties the line wherever the cursor is, KILL cuts from the cursor on. WORD skips
    // blanks and then a word to the left, and also drops what follows the cursor: with the cursor
    // at 3 in "set  xrange" nothing remains.
    const edit_case cases[] = {
        {"plot x", {HOME, KILL}, "", 0},
        {"plot x", {LEFT, LEFT, LEFT, ERASE}, "", 0},
        {"plot x", {HOME, RIGHT, RIGHT, KILL}, "pl", 2},
        {"abc", {LEFT, LEFT, DEL}, "ac", 1},
        {"abc", {DEL}, "abc", 3},  // at the end Ctrl-D does nothing
        {"abc", {LEFT, BS}, "ac", 1},
        {"abc", {8}, "ab", 2},                        // backspace code 8 as well as 127
        {"abc", {HOME, BS}, "abc", 0},                // nothing left of the start
        {"abc", {HOME, LEFT, END, RIGHT}, "abc", 3},  // moves stop at both ends
        {"set  xrange", {WORD}, "set  ", 5},
        {"set  xrange", {HOME, RIGHT, RIGHT, RIGHT, WORD}, "", 0},
        {"a b", {WORD, WORD}, "", 0},
        {"abc", {3, 7, 9, 0, 200 + 100}, "abc", 3},  // unbound codes are ignored
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        scr = screen{};
        begin();
        type(c.typed);
        keys(c.codes);
        expect_shown(c.text, c.cursor);
        EXPECT_EQ(last, line_editor::result::more);
    }
}

TEST_F(editor_fixture, RedrawKeepsTheCursor) {
    begin();
    type("plot sin(x)");
    // The line has 11 characters, so three moves left give cursor 8. The redraw starts a new row,
    // hence two rows.
    keys({LEFT, LEFT, LEFT, REDRAW});
    EXPECT_EQ(scr.rows.size(), 2u);
    expect_shown("plot sin(x)", 8);
    keys({18});
    expect_shown("plot sin(x)", 8);
}

TEST_F(editor_fixture, CtrlDOnEmptyLineEndsWithoutLine) {
    begin();
    keys({DEL});
    EXPECT_EQ(last, line_editor::result::no_line);
    // After typing and erasing, the line is empty again and Ctrl-D ends too.
    scr = screen{};
    begin();
    type("x");
    keys({BS, DEL});
    EXPECT_EQ(last, line_editor::result::no_line);
}

TEST_F(editor_fixture, EndOfInputCodeGivesTheEndLine) {
    begin();
    type("half typed");
    // The half-typed text is replaced by the single byte 26, and the result is line, not no_line
    // as for Ctrl-D on an empty line.
    keys({EOF_CODE});
    EXPECT_EQ(last, line_editor::result::line);
    EXPECT_EQ(ed->text(), std::string(1, char(26)));
}

TEST_F(editor_fixture, HistoryUpAndDown) {
    begin();
    keys({UP});
    expect_shown("", 0);  // empty history: nothing happens

    hist = {"print 1", "print 2"};
    scr = screen{};
    begin();
    keys({UP});
    expect_shown("print 2", 7);
    keys({UP});
    expect_shown("print 1", 7);
    keys({UP});
    expect_shown("print 1", 7);
    keys({DOWN});
    expect_shown("print 2", 7);
    keys({DOWN});
    expect_shown("", 0);
    keys({DOWN});
    expect_shown("", 0);  // not browsing any more
    // Having left the history at its lower end, Up starts from the newest entry again.
    keys({UP});
    expect_shown("print 2", 7);
}

TEST_F(editor_fixture, EditingARecalledLineLeavesHistoryAlone) {
    hist = {"print 12345"};
    begin();
    keys({UP, BS, BS});
    type("9");
    expect_shown("print 1239", 10);
    // Leaving the entry and coming back fetches it from the history again, so the edit to "print
    // 1239" is lost.
    keys({DOWN, UP});
    expect_shown("print 12345", 11);
    EXPECT_EQ(hist[0], "print 12345");
}

TEST_F(editor_fixture, RecallOverALongerLineBlanksIt) {
    hist = {"p"};
    begin();
    type("a much longer line");
    // The cursor is at 16 of 18 when the one-character entry arrives, so cells on both sides of it
    // have to be blanked.
    keys({LEFT, LEFT, UP});
    expect_shown("p", 1);
}

TEST_F(editor_fixture, LineHoldsAtMost1023Characters) {
    begin();
    type(std::string(1030, 'a'));
    EXPECT_EQ(ed->text().size(), 1023u);
    // A full line refuses an insertion at the start as well, rather than pushing its last
    // character out. One deletion makes room for exactly one more.
    keys({HOME});
    type("b");
    EXPECT_EQ(ed->text(), std::string(1023, 'a'));
    keys({END, BS});
    type("c");
    EXPECT_EQ(ed->text(), std::string(1022, 'a') + "c");
}

TEST_F(editor_fixture, Utf8CharacterMovesAndDeletesAsOne) {
    // type() sends single bytes, so the editor also passes through states where a character is
    // incomplete. The cursor figures count cells: these 4 bytes are 3 cells.
    begin();
    type("a\xc3\xa9z");  // a, e-acute, z
    expect_shown("a\xc3\xa9z", 3);
    keys({LEFT, LEFT});
    expect_shown("a\xc3\xa9z", 1);
    type("\xe2\x82\xac");  // euro sign inserted before the e-acute
    expect_shown("a\xe2\x82\xac\xc3\xa9z", 2);
    keys({DEL});
    expect_shown("a\xe2\x82\xacz", 2);
    keys({BS});
    expect_shown("az", 1);
}

// Escape sequences that Linux terminals send, and the editing code each must give.
TEST(key_decoder_test, SequencesMapToEditingCodes) {
    struct seq_case {
        const char *bytes;
        std::vector<int> codes;
    };
    // The codes are those the editor takes, so the Delete key (3~) acts exactly as Ctrl-D. An
    // empty list means the sequence is swallowed whole, with no stray characters typed into the
    // line.
    const seq_case cases[] = {
        {"\x1b[A", {16}},
        {"\x1bOA", {16}},
        {"\x1b[B", {14}},
        {"\x1bOB", {14}},
        {"\x1b[C", {6}},
        {"\x1bOC", {6}},
        {"\x1b[D", {2}},
        {"\x1bOD", {2}},
        {"\x1b[H", {1}},
        {"\x1bOH", {1}},
        {"\x1b[1~", {1}},
        {"\x1b[7~", {1}},
        {"\x1b[F", {5}},
        {"\x1bOF", {5}},
        {"\x1b[4~", {5}},
        {"\x1b[8~", {5}},
        {"\x1b[3~", {4}},
        {"\x1b[1;5C", {5}},
        {"\x1b[1;5D", {1}},
        {"\x1b[5~", {}},
        {"\x1b[15~", {}},
        {"\x1b[1;2C", {}},
        {"\x1bOP", {}},
        {"\x1bx", {21, 'x'}},  // Escape then a key: the Escape stood alone
        {"\x1b\x1b[A", {21, 16}},
        {"\x1b[\x7f", {127}},  // an unfinished sequence does not eat the key
        {"ab\x1b[Dc", {'a', 'b', 2, 'c'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        // A new decoder for each case keeps an unfinished sequence from leaking into the next one.
        key_decoder dec;
        std::vector<int> got;
        for (const char *p = c.bytes; *p; p++) dec.feed(static_cast<unsigned char>(*p), got);
        EXPECT_EQ(got, c.codes);
        EXPECT_FALSE(dec.escape_pending());
    }
}

TEST(key_decoder_test, LoneEscapeAfterTimeout) {
    key_decoder dec;
    std::vector<int> got;
    dec.feed(27, got);
    // The decoder cannot yet tell a lone Escape from the start of a sequence, so it gives no code
    // until timeout() or another byte settles it.
    EXPECT_TRUE(dec.escape_pending());
    EXPECT_TRUE(got.empty());
    dec.timeout(got);
    EXPECT_EQ(got, std::vector<int>{21});
    dec.feed('a', got);
    EXPECT_EQ(got, (std::vector<int>{21, 'a'}));
    dec.timeout(got);  // no Escape pending: nothing
    EXPECT_EQ(got.size(), 2u);
}

TEST(key_decoder_test, LongJunkSequenceStaysBounded) {
    key_decoder dec;
    std::vector<int> got;
    dec.feed(27, got);
    dec.feed('[', got);
    for (int i = 0; i < 100000; i++) dec.feed('9', got);
    // The final byte still ends the overlong sequence, so the q after it counts as an ordinary
    // key.
    dec.feed('~', got);
    dec.feed('q', got);
    EXPECT_EQ(got, std::vector<int>{'q'});
}

TEST_F(editor_fixture, EscapeThroughDecoderErasesLikeCtrlU) {
    begin();
    type("plot x");
    key_decoder dec;
    std::vector<int> codes;
    dec.feed(27, codes);
    dec.timeout(codes);
    // The decoder's 21 is the editor's ERASE; this joins the two halves that the other tests check
    // apart.
    keys(codes);
    expect_shown("", 0);
}

}  // namespace
