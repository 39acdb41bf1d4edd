// The history kept across interactive sessions: read at the start, the newest lines written
// back at the end through a temporary file, and no trouble when there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "pty_session.h"

namespace {

namespace fs = std::filesystem;
const std::string PROMPT = "trelvix> ";
const std::string UP = "\x1b[A";

struct history_test : ::testing::Test {
    std::string dir;
    void SetUp() override {
        dir = testing::TempDir() + "pty_history_" + std::to_string(getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        dir += "/";
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read_file(const std::string &path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write_file(const std::string &path, const std::string &text) {
        std::ofstream(path) << text;
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // One session: each line typed is answered by its expected print output (or nothing).
    std::string session(const pty_options &opt,
                        const std::vector<std::pair<std::string, std::string>> &lines) {
        pty_session s(dir, opt);
        EXPECT_TRUE(s.started());
        EXPECT_TRUE(s.expect(PROMPT)) << s.transcript();
        for (const auto &[keys, answer] : lines) {
            s.send(keys + "\r");
            if (!answer.empty()) {
                EXPECT_TRUE(s.expect("\t" + answer + "\r\n")) << s.transcript();
            }
            EXPECT_TRUE(s.expect(PROMPT)) << s.transcript();
        }
        s.send("exit\r");
        EXPECT_EQ(s.finish(), 0) << s.transcript();
        return s.transcript();
    }
};

TEST_F(history_test, LinesOfEarlierSessionsComeBackAndNewOnesAreAdded) {
    pty_options opt;
    opt.history = dir + "hist";
    write_file(opt.history, "print 11\nprint 12\r\n");  // a line end from elsewhere too
    session(opt, {{UP, "12"}, {UP + UP + UP, "11"}, {"print 13", "13"}});
    EXPECT_EQ(read_file(opt.history), "print 11\nprint 12\nprint 12\nprint 11\nprint 13\nexit\n");
    // The next session sees them all, the newest first.
    session(opt, {{UP + UP, "13"}});
    EXPECT_EQ(files(), std::vector<std::string>{"hist"});  // no temporary file left behind
}

TEST_F(history_test, TheFileKeepsTheNewestThousandLines) {
    pty_options opt;
    opt.history = dir + "hist";
    std::string old;
    for (int i = 1; i <= 1005; i++) old += "print " + std::to_string(i) + "\n";
    write_file(opt.history, old);
    session(opt, {{UP, "1005"}});
    // Loaded: the newest 1000 (6 to 1005); two lines more ("print 1005" again and "exit");
    // written: the newest 1000 of those, from "print 8" on.
    std::string want;
    for (int i = 8; i <= 1005; i++) want += "print " + std::to_string(i) + "\n";
    want += "print 1005\nexit\n";
    const std::string got = read_file(opt.history);
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 1000);
    EXPECT_TRUE(got == want) << got.substr(0, 40) << "..." << got.substr(got.size() - 40);
}

TEST_F(history_test, DefaultFileInHomeIsCreatedPrivate) {
    pty_options opt;
    opt.home_history = true;  // HOME is the test's directory
    session(opt, {{UP, ""}, {"print 4", "4"}});
    EXPECT_EQ(read_file(dir + ".trelvix_history"), "print 4\nexit\n");
    struct stat st {};
    ASSERT_EQ(stat((dir + ".trelvix_history").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A history file that is a symbolic link stays one; the file it names is rewritten.
TEST_F(history_test, ALinkKeepsNamingItsFile) {
    pty_options opt;
    opt.history = dir + "link";
    write_file(dir + "real", "print 1\n");
    ASSERT_EQ(symlink("real", opt.history.c_str()), 0);
    session(opt, {{UP, "1"}});
    EXPECT_TRUE(fs::is_symlink(opt.history));
    EXPECT_EQ(read_file(dir + "real"), "print 1\nprint 1\nexit\n");
}

TEST_F(history_test, EmptyNameKeepsNoHistory) {
    pty_options opt;  // TVXHISTORY set and empty
    session(opt, {{"print 4", "4"}});
    EXPECT_TRUE(files().empty());
}

TEST_F(history_test, AFileThatCannotBeUsedIsNoError) {
    pty_options opt;
    opt.history = dir + "adir";  // a directory: nothing to read, and it cannot be replaced
    fs::create_directory(opt.history);
    std::string t = session(opt, {{"print 4", "4"}});
    EXPECT_EQ(t.find("Warning"), t.rfind("Warning")) << t;  // one warning at most, at the end
    EXPECT_NE(t.find("could not save the history in '" + opt.history + "'"), std::string::npos)
        << t;
    EXPECT_EQ(files(), std::vector<std::string>{"adir"});
    EXPECT_TRUE(fs::is_directory(opt.history));
}

}  // namespace
