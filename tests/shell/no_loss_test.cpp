// Nothing written is lost and no failure passes for success: a refused set output or set
// terminal leaves the pictures already in the file, a write that fails is reported with its
// file and its real reason and makes the run end with status 1, save replaces its file whole
// or not at all, and load refuses a directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct run_result {
    int status = -1;
    std::string out, err;
};

std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the binary in dir on the script s.tvx, named as an argument (a batch run) or piped.
// stdout_fd, when given, becomes its standard output; SIGPIPE is then ignored, as a caller
// that ignores it passes that on.
run_result run_in(const fs::path &dir, const std::string &script, bool as_argument = true,
                  int stdout_fd = -1) {
    std::ofstream(dir / "s.tvx") << script;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        FILE *in = freopen(as_argument ? "/dev/null" : "s.tvx", "r", stdin);
        FILE *err = freopen("err.txt", "w", stderr);
        if (stdout_fd >= 0) {
            signal(SIGPIPE, SIG_IGN);
            dup2(stdout_fd, STDOUT_FILENO);
        } else {
            FILE *out = freopen("out.txt", "w", stdout);
            (void)out;
        }
        (void)in, (void)err;
        setenv("SOURCE_DATE_EPOCH", "0", 1);
        unsetenv("DISPLAY");
        if (as_argument)
            execl(TRELVIX_BINARY, TRELVIX_BINARY, "s.tvx", static_cast<char *>(nullptr));
        else
            execl(TRELVIX_BINARY, TRELVIX_BINARY, static_cast<char *>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    run_result r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.err = read_file(dir / "err.txt");
    r.out = read_file(dir / "out.txt");
    return r;
}

class no_loss : public testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/trelvix-noloss-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    run_result run(const std::string &script, bool as_argument = true, int stdout_fd = -1) {
        return run_in(dir, script, as_argument, stdout_fd);
    }
};

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

size_t count(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// A small pbm picture: "P4\n640 480\n" (11 bytes), then 480 rows of 640 / 8 bytes.
constexpr size_t PBM_PICTURE = 11 + 480 * 640 / 8;

}  // namespace

// Every command here fails; a failure that reset the terminal or started the file again
// would lose the two pictures already in it.
TEST_F(no_loss, a_refused_output_or_terminal_keeps_the_raster_pictures_written) {
    const char *refusals[] = {
        "set output 'no-such-dir/x.pbm'",
        "set terminal bogusname",
        "set terminal pbm huge",
        "set terminal dumb 0 0",
        "set output 'no-such-dir/x.pbm'\nset terminal bogusname\nset terminal vesa 1e20",
    };
    for (const char *refused : refusals) {
        run_result r =
            run(std::string("set terminal pbm\nset output 'p.pbm'\nplot x\nplot x**2\n") + refused +
                    "\nplot x**3\n",
                false);
        std::string pbm = read_file(dir / "p.pbm");
        EXPECT_EQ(pbm.size(), 3 * PBM_PICTURE) << refused << "\n" << r.err;
        EXPECT_EQ(count(pbm, "P4\n640 480\n"), 3u) << refused;
    }
}

// A terminal that is really changed on the same file starts the next picture after the ones
// written: the binary reopen only happens while the file is still empty.
TEST_F(no_loss, a_new_raster_terminal_on_the_same_file_appends) {
    run_result r = run("set terminal pbm\nset output 'p.pbm'\nplot x\nplot x**2\n"
                       "set terminal pbm small monochrome\nplot x**3\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "p.pbm").size(), 3 * PBM_PICTURE);
}

TEST_F(no_loss, a_refused_terminal_leaves_one_whole_eps_document) {
    run_result r = run("set terminal postscript eps\nset output 'p.eps'\nplot x\n"
                       "set terminal bogusname\nset output 'no-such-dir/x.eps'\n"
                       "set terminal postscript eps 'bad(font'\nset terminal vesa 1e20\n"
                       "show terminal\nset output\n",
                       false);
    std::string eps = read_file(dir / "p.eps");
    EXPECT_EQ(count(eps, "%!PS-Adobe"), 1u) << eps.substr(0, 200);
    EXPECT_EQ(count(eps, "%%Trailer"), 1u);
    EXPECT_TRUE(has(r.err, "terminal type is postscript eps monochrome dashed \"Helvetica\" 14"))
        << r.err;
}

// An eps document ended by a change to landscape keeps the trailer of an eps document.
TEST_F(no_loss, a_document_ends_as_it_began) {
    run("set terminal postscript eps\nset output 'p.ps'\nplot x\n"
        "set terminal postscript landscape\nplot x\nset output\n");
    std::string ps = read_file(dir / "p.ps");
    size_t second = ps.find("%!PS-Adobe", 1);
    ASSERT_NE(second, std::string::npos);
    std::string first_doc = ps.substr(0, second);
    EXPECT_TRUE(has(first_doc, "%%Trailer\n")) << first_doc;
    EXPECT_FALSE(has(first_doc, "%%Pages:")) << "an eps document names no pages";
}

TEST_F(no_loss, a_picture_that_cannot_be_written_fails_its_command_and_the_run) {
    run_result r = run("set terminal dumb\nset output '/dev/full'\nplot x\nprint 7\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "error writing output file '/dev/full'")) << r.err;
    EXPECT_TRUE(has(r.err, "\"s.tvx\", line 3: (No space left on device)")) << r.err;
    EXPECT_FALSE(has(r.err, "\t7\n")) << "the batch run goes no further";

    // Piped, the session goes on with its next line, and still ends with status 1.
    r = run("set terminal dumb\nset output '/dev/full'\nplot x\nprint 7\n", false);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "line 3: (No space left on device)")) << r.err;
    EXPECT_TRUE(has(r.err, "\t7\n")) << r.err;
}

TEST_F(no_loss, standard_output_that_cannot_be_written_is_reported) {
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    run_result r = run("set terminal dumb\nplot x\n", true, full);
    close(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "error writing standard output")) << r.err;
    EXPECT_TRUE(has(r.err, "(No space left on device)")) << r.err;

    // A reader that has gone, with SIGPIPE ignored: the write fails with EPIPE.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    close(p[0]);
    r = run("set terminal table\nplot x\n", true, p[1]);
    close(p[1]);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "error writing standard output")) << r.err;
    EXPECT_TRUE(has(r.err, "(Broken pipe)")) << r.err;
}

TEST_F(no_loss, a_directory_is_no_script) {
    fs::create_directory(dir / "d");
    run_result r = run("load 'd'\nprint 7\n", false);
    EXPECT_TRUE(has(r.err, "Cannot open load file 'd'\n")) << r.err;
    EXPECT_TRUE(has(r.err, "line 1: (Is a directory)")) << r.err;

    // Named on the command line: the run fails.
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        FILE *err = freopen("err.txt", "w", stderr);
        (void)err;
        execl(TRELVIX_BINARY, TRELVIX_BINARY, "d", static_cast<char *>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1);
    std::string err = read_file(dir / "err.txt");
    EXPECT_TRUE(has(err, "Cannot open load file 'd'")) << err;
    EXPECT_TRUE(has(err, "(Is a directory)")) << err;
}

TEST_F(no_loss, save_replaces_its_file_whole_and_keeps_the_mode) {
    std::ofstream(dir / "saved.tvx") << "old\n";
    fs::permissions(dir / "saved.tvx", fs::perms(0640));
    fs::create_symlink("saved.tvx", dir / "link.tvx");
    run_result r = run("set title 'new'\nsave 'link.tvx'\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.tvx")) << "the link stays a link";
    EXPECT_TRUE(has(read_file(dir / "saved.tvx"), "set title \"new\""));
    EXPECT_EQ(fs::status(dir / "saved.tvx").permissions() & fs::perms::all, fs::perms(0640));
    for (auto &e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".saved", 0), 0u) << "temporary left";

    r = run("save 'no-such-dir/x.tvx'\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "Cannot open save file")) << r.err;
}

// A file system of a few KiB that is full: save keeps the old file, and a picture's write
// error names the real reason. Mounting needs privileges; without them the test says so.
TEST_F(no_loss, a_full_file_system_loses_nothing) {
    fs::path mnt = dir / "small";
    fs::create_directory(mnt);
    if (mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                     << "); the full-disk case is not checked";
    struct unmount {
        fs::path p;
        ~unmount() { umount2(p.c_str(), MNT_DETACH); }
    } guard{mnt};

    const std::string saved = (mnt / "saved.tvx").string();
    run_result r = run("set title 'first'\nsave '" + saved + "'\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string before = read_file(saved);
    ASSERT_TRUE(has(before, "set title \"first\""));
#ifdef TRELVIX_HAVE_CAIRO
    // A png file holds one picture, each replacing the one before: the second, once the disk
    // is full, fails and leaves the first.
    const std::string png = (mnt / "p.png").string();
    r = run("set terminal png size 200,150\nset output '" + png + "'\nplot x\n!cp '" + png + "' '" +
            (dir / "first.png").string() + "'\n!head -c 1000000 /dev/zero >'" +
            (mnt / "fill").string() + "' 2>/dev/null; true\nplot x**2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "error writing output file '" + png + "'")) << r.err;
    EXPECT_TRUE(has(r.err, "(No space left on device)")) << r.err;
    EXPECT_EQ(read_file(png), read_file(dir / "first.png")) << "the picture before is kept";
    EXPECT_GT(read_file(png).size(), 0u);
#endif
    // Fill what is left, one block at a time.
    {
        std::ofstream fill(mnt / "fill", std::ios::binary);
        std::string block(512, 'x');
        while (fill.write(block.data(), std::streamsize(block.size())) && fill.flush()) {}
    }
    r = run("set title 'second'\nsave '" + saved + "'\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "Error writing save file")) << r.err;
    EXPECT_TRUE(has(r.err, "(No space left on device)")) << r.err;
    EXPECT_EQ(read_file(saved), before) << "the old file is kept whole";
    for (auto &e : fs::directory_iterator(mnt))
        EXPECT_TRUE(e.path().filename() == "saved.tvx" || e.path().filename() == "fill" ||
                    e.path().filename() == "p.png")
            << e.path() << " left behind";

    const std::string picture = (mnt / "p.pbm").string();
    r = run("set terminal pbm\nset output '" + picture + "'\nplot x\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, "error writing output file '" + picture + "'")) << r.err;
    EXPECT_TRUE(has(r.err, "(No space left on device)")) << r.err;
}
