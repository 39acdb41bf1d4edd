// The real binary at a pseudo-terminal: the line editor's keys as a terminal sends them, and
// the terminal's mode after Ctrl-C and after the session ends.
#include <gtest/gtest.h>

#include "pty_session.h"

namespace {

using namespace std::chrono_literals;

const std::string PROMPT = "trelvix> ";
const std::string LEFT = "\x1b[D", RIGHT = "\x1b[C", UP = "\x1b[A", DOWN = "\x1b[B";

struct pty_fixture : ::testing::Test {
    std::unique_ptr<pty_session> s;
    void SetUp() override {
        s = std::make_unique<pty_session>(testing::TempDir());
        ASSERT_TRUE(s->started());
        ASSERT_TRUE(s->expect(PROMPT)) << s->transcript();
    }
    // Types a line (keys included) and checks what print answers.
    void line_prints(const std::string &keys, const std::string &value) {
        s->send(keys + "\r");
        EXPECT_TRUE(s->expect("\t" + value + "\r\n")) << testing::PrintToString(keys) << "\n"
                                                      << s->transcript();
        EXPECT_TRUE(s->expect(PROMPT));
    }
};

TEST_F(pty_fixture, EditingKeys) {
    struct key_case {
        const char *what;
        std::string keys;
        const char *value;
    };
    const key_case cases[] = {
        {"insert after moving left", "print 13" + LEFT + "2", "123"},
        {"Ctrl-B and Ctrl-F",
         "print 24\x02\x02\x06"
         "3",
         "234"},
        {"home and end as sequences", "rint 5\x1b[Hp\x1b[F6", "56"},
        {"home and end, other forms", "rint 5\x1bOHp\x1bOF7\x1b[1~\x1b[4~8", "578"},
        {"Ctrl-A and Ctrl-E",
         "rint 9\x01p\x05"
         "1",
         "91"},
        {"delete under the cursor", "print 1x2" + LEFT + LEFT + "\x1b[3~", "12"},
        {"Ctrl-D in the line", "print 3x4" + LEFT + LEFT + "\x04", "34"},
        {"backspace",
         "print 5y\x7f"
         "6",
         "56"},
        {"Ctrl-K", "print 7xyz" + LEFT + LEFT + LEFT + "\x0b", "7"},
        {"Ctrl-U", "junk here\x15print 8", "8"},
        {"Ctrl-W", "print 9 junk\x17", "9"},
        {"ctrl-left and ctrl-right",
         "rint 10\x1b[1;5Dp\x1b[1;5C"
         "1",
         "101"},
        {"unknown sequences are swallowed", "print 1\x1b[15~\x1b[5~2", "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        line_prints(c.keys, c.value);
    }
}

TEST_F(pty_fixture, LoneEscapeErasesTheLine) {
    s->send("junk");
    ASSERT_TRUE(s->expect("junk"));
    s->send("\x1b");
    std::this_thread::sleep_for(400ms);  // longer than the editor waits for a sequence
    line_prints("print 42", "42");
}

TEST_F(pty_fixture, HistoryUpAndDown) {
    line_prints("print 1", "1");
    line_prints("print 2", "2");
    line_prints("print 3", "3");
    line_prints(UP + UP, "2");              // history: 1 2 3 2
    line_prints(UP + UP + UP + DOWN, "3");  // 2, 3, 2, back to 3; history: 1 2 3 2 3
    line_prints(std::string() + UP + UP + UP + UP + UP + UP + UP + UP + UP,
                "1");                  // stops at the oldest
    line_prints("\x10\x10\x0e", "1");  // Ctrl-P, Ctrl-P, Ctrl-N: 1, 3, 1
    // Down past the newest entry gives an empty line again.
    line_prints(UP + DOWN + "print 4", "4");
}

TEST_F(pty_fixture, CtrlDOnEmptyLineIsAnEmptyCommand) {
    s->send("\x04");
    ASSERT_TRUE(s->expect(PROMPT)) << s->transcript();
    line_prints("print 5", "5");
}

// The editor holds the terminal in character mode only while it reads: a command that reads
// standard input itself, Ctrl-C at the prompt and the end of the session all give the
// original mode back.
TEST_F(pty_fixture, TerminalModeIsRestored) {
    termios at_prompt = s->mode();
    EXPECT_EQ(at_prompt.c_lflag & ICANON, 0u);
    EXPECT_EQ(at_prompt.c_lflag & ECHO, 0u);
    EXPECT_NE(at_prompt.c_lflag & ISIG, 0u);

    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "before Ctrl-C" : "after Ctrl-C");
        s->send("pause -1 'waiting'\r");
        ASSERT_TRUE(s->expect("\r\nwaiting"));  // the message, not the echo of the command
        termios in_pause = s->mode();
        EXPECT_NE(in_pause.c_lflag & ICANON, 0u);
        EXPECT_NE(in_pause.c_lflag & ECHO, 0u);
        s->send("\r");
        ASSERT_TRUE(s->expect(PROMPT));

        s->send("half typed");
        ASSERT_TRUE(s->expect("half typed"));
        s->send("\x03");
        ASSERT_TRUE(s->expect(PROMPT)) << s->transcript();
        line_prints("print 6", "6");  // the half-typed line is gone
    }

    s->send("exit\r");
    EXPECT_EQ(s->finish(), 0) << s->transcript();
    termios after = s->mode();
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST_F(pty_fixture, HangUpEndsTheSession) {
    line_prints("print 1", "1");
    // Closing the master side hangs the terminal up: the editor's read fails, which ends
    // the session like the end-of-input key, instead of spinning on empty reads.
    s->hang_up();
    EXPECT_EQ(s->finish(), 0);
}

// At a terminal the help command prompts for subtopics through the editor; an empty answer
// climbs one level.
TEST(pty_help, SubtopicPrompts) {
    std::string help_file = testing::TempDir() + "pty_help_" + std::to_string(getpid()) + ".gih";
    {
        FILE *f = fopen(help_file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("?alpha\n Alpha topic.\n?alpha one\n Alpha one.\n?beta\n Beta topic.\n", f);
        fclose(f);
    }
    setenv("TVXHELP", help_file.c_str(), 1);
    pty_session s(testing::TempDir());
    unsetenv("TVXHELP");
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.expect(PROMPT));
    s.send("help al\r");
    ASSERT_TRUE(s.expect(" Alpha topic.\r\n\r\nSubtopics available for alpha:\r\n"
                         "      one\r\n\r\nSubtopic of alpha: "))
        << s.transcript();
    s.send("o\r");
    ASSERT_TRUE(s.expect(" Alpha one.\r\n\r\nSubtopic of alpha: ")) << s.transcript();
    s.send("\x1b[A\r");  // the history holds the answers too
    ASSERT_TRUE(s.expect(" Alpha one.\r\n\r\nSubtopic of alpha: ")) << s.transcript();
    s.send("\r");
    ASSERT_TRUE(s.expect("\r\n" + PROMPT)) << s.transcript();
    s.send("help beta\r");
    ASSERT_TRUE(s.expect(" Beta topic.\r\n\r\n" + PROMPT)) << s.transcript();
    remove(help_file.c_str());
}

}  // namespace
