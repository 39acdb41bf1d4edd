// Text on a screen shows its control bytes instead of obeying them; files keep their bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/visible.h"
#include "pty_session.h"

namespace {

// A title that would retitle the window, and a CSI that would clear the screen.
const std::string OWNED = "\x1b]0;owned\x07";
const std::string SHOWN = "^[]0;owned^G";

TEST(visible_text, control_bytes_take_the_caret_and_meta_forms) {
    struct {
        std::string in, out, page;  // page: without keep_layout
    } cases[] = {
        {OWNED, SHOWN, SHOWN},
        {"a\x01"
         "b\x7f",
         "a^Ab^?", "a^Ab^?"},
        {std::string("nul\0x", 5), "nul^@x", "nul^@x"},
        {"tab\tnew\nline", "tab\tnew\nline", "tab^Inew^Jline"},
        {"\xc2\x9b"
         "2J",
         "M-^[2J", "M-^[2J"},  // U+009B, the one-character CSI
        {"\x9b"
         "2J",
         "M-^[2J", "M-^[2J"},  // the same as a lone byte
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"\xff\xfe", "\xff\xfe", "\xff\xfe"},  // not controls: passed as they are
    };
    for (const auto &c : cases) {
        EXPECT_EQ(visible_text(c.in), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(visible_text(c.in, false), c.page) << testing::PrintToString(c.in);
    }
    int len;
    EXPECT_EQ(visible_columns("\x1b", 1, &len), 2);
    EXPECT_EQ(visible_columns("\xc3\xa9", 2, &len), 1);
    EXPECT_EQ(len, 2);
    EXPECT_EQ(visible_columns("\xc2\x9b", 2, &len), 4);
}

// The dumb page on a terminal, and the error echo there: nothing reaches the screen raw.
TEST(visible_on_screen, the_dumb_page_and_the_error_echo_show_control_bytes) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / "trelvix-visible";
    fs::create_directories(dir / ("d" + OWNED));
    std::ofstream(dir / "s.tvx") << "set terminal dumb\nset title \"" << OWNED << "\"\n"
                                 << "plot x\nset output 'page.txt'\nplot x\nset output\n"
                                 << "cd 'd" << OWNED << "'\npwd\ncd '..'\n"
                                 << "print 1 " << OWNED << "\n";
    pty_options opt;
    opt.args = {"s.tvx"};
    pty_session s(dir.string(), opt);
    ASSERT_TRUE(s.started());
    EXPECT_EQ(s.finish(), 1);  // the run stops at the bad print
    const std::string &screen = s.transcript();
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << testing::PrintToString(screen);
    EXPECT_EQ(screen.find('\x07'), std::string::npos);
    EXPECT_NE(screen.find(SHOWN), std::string::npos) << "the title on the page";
    EXPECT_NE(screen.find("trelvix> print 1 " + SHOWN), std::string::npos) << "the echo";
    EXPECT_NE(screen.find("/d" + SHOWN + "\r\n"), std::string::npos) << "pwd";

    // A page written to a file is for its reader: the title's bytes stay as they are.
    std::ifstream in(dir / "page.txt", std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    EXPECT_NE(page.str().find(OWNED), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
