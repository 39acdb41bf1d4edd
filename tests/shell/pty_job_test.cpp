// The real binary at a pseudo-terminal as a user drives it: the suspend key and fg, a stop
// and continue from outside, and Ctrl-C at the prompt after a picture has been finished.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pty_session.h"

namespace {

const std::string PROMPT = "trelvix> ";

bool canonical(const termios &t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO); }

std::string fresh_dir(const char *what) {
    std::string dir = testing::TempDir() + what + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    return dir + "/";
}

// Ctrl-Z in the middle of a line: the shell gets the terminal back in the mode it gave us;
// after fg the prompt and the half-typed line come back, the terminal is in character mode
// again, and the line is finished and run as one.
TEST(pty_job, SuspendKeyGivesTheTerminalBackAndFgRedraws) {
    pty_options opt;
    opt.job_shell = true;
    pty_session s(testing::TempDir(), opt);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.expect(PROMPT)) << s.transcript();
    s.send("print 1\x1b[D4");  // "print 41", the cursor before the 1
    ASSERT_TRUE(s.expect("4"));
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        s.send("\x1a");
        ASSERT_TRUE(s.expect("[stopped]\r\n")) << s.transcript();
        EXPECT_TRUE(canonical(s.mode())) << "the stopped editor kept the terminal raw";
        s.send("fg\r");
        std::string between;
        ASSERT_TRUE(s.expect("\r" + PROMPT + "print 41\b", &between)) << s.transcript();
        EXPECT_EQ(between, "fg\r\n");  // the shell's cooked echo, nothing of ours
        // Give the editor the moment it needs to take the terminal again.
        for (int i = 0; i < 200 && canonical(s.mode()); i++) usleep(10000);
        EXPECT_FALSE(canonical(s.mode()));
    }
    s.send("2\r");
    std::string echoed;
    ASSERT_TRUE(s.expect("\t421\r\n", &echoed)) << s.transcript();
    EXPECT_EQ(echoed.substr(0, 1), "2");  // echoed once, by the editor
    EXPECT_EQ(echoed.find("22"), std::string::npos) << echoed;
    ASSERT_TRUE(s.expect(PROMPT));
    s.send("exit\r");
    EXPECT_EQ(s.finish(), 0) << s.transcript();
}

// Stopped by someone else (SIGSTOP) while the shell reset the terminal: on continue the
// editor takes character mode again and redraws, instead of working on a cooked terminal.
TEST(pty_job, ContinueAfterAForeignStopRestoresCharacterMode) {
    pty_options opt;
    opt.job_shell = true;
    pty_session s(testing::TempDir(), opt);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.expect("[job ")) << s.transcript();
    std::string pid_text;
    ASSERT_TRUE(s.expect("]\r\n", &pid_text));
    pid_t job = pid_t(std::stol(pid_text));
    ASSERT_TRUE(s.expect(PROMPT)) << s.transcript();
    termios raw = s.mode();
    s.send("print 6*");
    ASSERT_TRUE(s.expect("print 6*"));
    kill(job, SIGSTOP);
    ASSERT_TRUE(s.expect("[stopped]\r\n")) << s.transcript();
    termios cooked = raw;
    cooked.c_lflag |= ICANON | ECHO;
    s.set_mode(cooked);  // as a shell restores its own mode
    s.send("fg\r");
    ASSERT_TRUE(s.expect("\r" + PROMPT + "print 6*")) << s.transcript();
    for (int i = 0; i < 200 && canonical(s.mode()); i++) usleep(10000);
    EXPECT_FALSE(canonical(s.mode()));
    s.send("7\r");
    ASSERT_TRUE(s.expect("\t42\r\n")) << s.transcript();
    s.send("exit\r");
    EXPECT_EQ(s.finish(), 0) << s.transcript();
}

// Ctrl-C at the prompt has no picture to end: the dumb page is not printed again.
TEST(pty_interrupt, CtrlCAtThePromptDoesNotRepeatTheLastPage) {
    pty_session s(testing::TempDir());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.expect(PROMPT));
    s.send("set terminal dumb; set size 0.5,0.5\r");
    ASSERT_TRUE(s.expect(PROMPT));
    s.send("plot x\r");
    ASSERT_TRUE(s.expect("\f")) << s.transcript();  // the page ends with a form feed
    ASSERT_TRUE(s.expect(PROMPT));
    for (const char *keys : {"\x03", "half typed\x03", "\x03"}) {
        SCOPED_TRACE(keys);
        s.send(keys);
        std::string between;
        ASSERT_TRUE(s.expect(PROMPT, &between)) << s.transcript();
        EXPECT_EQ(between.find('\f'), std::string::npos) << between;
        EXPECT_LT(between.size(), 40u) << between;
    }
    s.send("exit\r");
    EXPECT_EQ(s.finish(), 0) << s.transcript();
}

// Several Ctrl-C at the prompt, around a plot into a PostScript file and one cut short while
// sampling or drawing: the file is still one valid document that Ghostscript renders.
TEST(pty_interrupt, PostScriptFileSurvivesCtrlCAtThePrompt) {
    if (std::system("command -v gs >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Ghostscript (gs) is not installed; install ghostscript to run this";
    std::string dir = fresh_dir("pty_ps_");
    pty_session s(dir);
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.expect(PROMPT));
    auto line = [&](const std::string &text) {
        s.send(text + "\r");
        ASSERT_TRUE(s.expect(PROMPT)) << s.transcript();
    };
    auto ctrl_c = [&](const std::string &typed) {
        s.send(typed + "\x03");
        ASSERT_TRUE(s.expect(PROMPT)) << s.transcript();
    };
    line("set terminal postscript; set output 'c.ps'");
    line("plot sin(x)");
    ctrl_c("");
    ctrl_c("plot cos");
    ctrl_c("");
    line("plot cos(x)");
    ctrl_c("");
    // A long plot, interrupted wherever it has got to.
    s.send("set samples 3000000; plot sin(x)*cos(x)\r");
    usleep(300000);
    ctrl_c("");
    ctrl_c("");
    line("set samples 100; set output");
    s.send("exit\r");
    ASSERT_EQ(s.finish(), 0) << s.transcript();

    std::ifstream in(dir + "c.ps");
    std::stringstream text;
    text << in.rdbuf();
    const std::string ps = text.str();
    size_t showpages = 0;
    for (size_t at = ps.find("showpage"); at != std::string::npos; at = ps.find("showpage", at + 1))
        showpages++;
    // Two finished plots and at most one cut short.
    EXPECT_GE(showpages, 2u);
    EXPECT_LE(showpages, 3u);
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + dir + "c.ps' >'" +
                      dir + "gs.out' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream gs_out(dir + "gs.out");
    std::stringstream gs_text;
    gs_text << gs_out.rdbuf();
    EXPECT_EQ(rc, 0) << gs_text.str();
    EXPECT_EQ(gs_text.str(), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
