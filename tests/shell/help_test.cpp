// Help lookup on a small fixture file, and the shipped help file's coverage of the language.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "shell/help.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Lines starting with "?" are keys, and the lines after them are the text of that entry. Two keys
// in a row, "alpha two" and "alpha second", name the same entry, and a bare "?" holds the
// top-level text. The keys overlap on purpose: "set" and "shell" share an "s", and "plot" begins
// "plotting". Adding a key here changes the expected topic lists in the tests below.
const char *const FIXTURE = "text before any key is ignored\n"
                            "?\n"
                            " top text\n"
                            "?alpha\n"
                            " alpha text\n"
                            "?alpha one\n"
                            " alpha one text\n"
                            "?alpha two\n"
                            "?alpha second\n"
                            " alpha two text\n"
                            "?beta\n"
                            " beta text\n"
                            "?beta averyveryverylongword\n"
                            " long\n"
                            "?beta b\n"
                            " b\n"
                            "?plot\n"
                            " plot text\n"
                            "?plotting\n"
                            " plotting text\n"
                            "?set\n"
                            " set text\n"
                            "?set xrange\n"
                            " set xrange text\n"
                            "?shell\n"
                            " shell text\n"
                            "?last\n";

// Each test gets a fresh copy of the fixture text on disk. ask() reads whatever path is in file,
// so a test can switch to another help file by assigning to it.
struct help_fixture : ::testing::Test {
    std::string file;
    std::string out, err;

    void SetUp() override { file = write_file("help_fixture.gih", FIXTURE); }
    // Paths of the files made by write_file(), so TearDown() also removes the extra ones a test
    // creates for itself.
    std::vector<std::string> written;

    void TearDown() override {
        FreeHelp();
        for (const std::string &path : written) std::remove(path.c_str());
    }

    // Test cases run as parallel processes: each writes its own files.
    std::string write_file(const std::string &name, const std::string &text) {
        // The test name and process id keep parallel runs apart, as in
        // AnotherFileNameReadsThatFile_1234_help_other.gih. current_test_info() is null outside a
        // running test, so this can be called from SetUp() or a test body but not from static
        // initialisation.
        std::string path = testing::TempDir() +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                           std::to_string(getpid()) + "_" + name;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before help() opens it.
        std::ofstream(path, std::ios::binary) << text;
        written.push_back(path);
        return path;
    }
    // Both arguments work in two directions. keyword goes in as typed and comes back as the full
    // key when one is found; *subtopics goes in as "list the subtopics only" and comes back
    // telling whether there were some. A caller that asks twice has to set them again.
    int ask(std::string &keyword, bool *subtopics) {
        // Both streams are captured because help() writes to both: entries go to stderr, the
        // choices for an ambiguous request to stdout. Googletest allows one capture per stream at
        // a time, so each capture is ended below before the next call; out and err then hold the
        // last call only.
        CaptureStdout();
        CaptureStderr();
        int r = help(keyword, file, subtopics);
        out = GetCapturedStdout();
        err = GetCapturedStderr();
        return r;
    }
};

TEST_F(help_fixture, AbbreviationsFindTheFullKey) {
    struct lookup {
        const char *request;
        int result;
        const char *key;  // the request after the lookup
    };
    // A result of 0 means one entry was settled on, 1 that none was, and then the request stays as
    // typed. For example "se" begins both "set" and "set xrange", but the second continues the
    // first, so "set" wins; "s" also begins "shell", so nothing is chosen.
    const lookup cases[] = {
        {"alp", 0, "alpha"},
        {"alpha o", 0, "alpha one"},
        {"alpha s", 0, "alpha second"},  // an alternative name of the entry
        {"alpha t", 0, "alpha two"},
        {"be", 0, "beta"},
        {"plot", 0, "plot"},  // exact: not ambiguous with plotting
        {"plott", 0, "plotting"},
        {"se", 0, "set"},  // every key on se continues "set"
        {"set x", 0, "set xrange"},
        {"s", 1, "s"},  // set or shell
        {"gamma", 1, "gamma"},
        {"", 0, ""},
        {"last", 0, "last"},  // a key with no text after it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.request);
        // A fresh copy for each case, since the lookup overwrites it.
        std::string keyword = c.request;
        bool sub = false;
        EXPECT_EQ(ask(keyword, &sub), c.result);
        EXPECT_EQ(keyword, c.key);
    }
}

TEST_F(help_fixture, AmbiguousRequestListsTheChoices) {
    std::string keyword = "s";
    bool sub = false;
    EXPECT_EQ(ask(keyword, &sub), 1);
    // "set xrange" also begins with "s" but is not offered, because it lies under "set".
    EXPECT_EQ(out, "Ambiguous request 's'; possible matches:\n\tset\n\tshell\n");
    EXPECT_EQ(err, "");
}

TEST_F(help_fixture, EntryWithSubtopics) {
    std::string keyword = "alpha";
    bool sub = false;
    EXPECT_EQ(ask(keyword, &sub), 0);
    EXPECT_TRUE(sub);
    // Subtopics come out sorted, not in file order, and both names of the shared entry are listed.
    // Each name is padded to 15 columns after an indent of six: "one" gets 12 blanks, "second"
    // gets 9, and the last on a line gets none.
    EXPECT_EQ(err, " alpha text\n"
                   "\nSubtopics available for alpha:\n"
                   "      one            second         two\n"
                   "\n");
    EXPECT_EQ(out, "");
}

TEST_F(help_fixture, SubtopicsOnlyLeavesOutTheText) {
    std::string keyword = "alpha";
    // True on entry asks for the list without the entry's own text.
    bool sub = true;
    EXPECT_EQ(ask(keyword, &sub), 0);
    EXPECT_EQ(err, "\nSubtopics available for alpha:\n"
                   "      one            second         two\n"
                   "\n");
}

TEST_F(help_fixture, LongWordKeepsOneBlank) {
    std::string keyword = "beta";
    bool sub = false;
    ask(keyword, &sub);
    // The first name has 21 letters, more than the 15-column field, so padding alone would run it
    // into "b".
    EXPECT_EQ(err, " beta text\n"
                   "\nSubtopics available for beta:\n"
                   "      averyveryverylongword b\n"
                   "\n");
}

TEST_F(help_fixture, EntryWithoutSubtopicsClearsTheFlag) {
    std::string keyword = "set xrange";
    bool sub = false;
    EXPECT_EQ(ask(keyword, &sub), 0);
    EXPECT_FALSE(sub);
    EXPECT_EQ(err, " set xrange text\n\n");
    sub = true;  // subtopics only, of a leaf: nothing to list
    EXPECT_EQ(ask(keyword, &sub), 0);
    EXPECT_FALSE(sub);
    EXPECT_EQ(err, "\n");
}

// Top level: primary keys only, each first word once; a topic that merely begins with the
// previous one (plot, plotting) is still listed.
TEST_F(help_fixture, TopLevelListsMainTopicsFourToALine) {
    // An empty request selects the bare "?" entry.
    std::string keyword;
    bool sub = false;
    EXPECT_EQ(ask(keyword, &sub), 0);
    // Seven topics fill one line of four and one of three, sorted, so "last" comes before "plot"
    // although it ends the fixture.
    EXPECT_EQ(err, " top text\n"
                   "\nHelp topics available:\n"
                   "      alpha          beta           last           plot\n"
                   "      plotting       set            shell\n"
                   "\n");
}

TEST_F(help_fixture, MissingFileReportsTheSystemError) {
    std::string keyword = "alpha";
    bool sub = false;
    CaptureStderr();
    // The directory itself does not exist, so opening fails with ENOENT. The result -1 keeps an
    // unreadable file apart from 1, a topic that was not found.
    int r = help(keyword, testing::TempDir() + "no_such_dir_for_help/none.gih", &sub);
    GetCapturedStderr();
    EXPECT_EQ(r, -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(help_fixture, AnotherFileNameReadsThatFile) {
    std::string keyword = "alpha";
    bool sub = false;
    // This first lookup makes help() read the fixture, so the later ones show that a changed name
    // replaces its keys: "gam" is found and "alpha" no longer is.
    ask(keyword, &sub);
    file = write_file("help_other.gih", "?gamma\r\n gamma text\r\n");
    keyword = "gam";
    sub = false;
    EXPECT_EQ(ask(keyword, &sub), 0);
    EXPECT_EQ(err, " gamma text\n\n");  // the carriage returns are gone
    keyword = "alpha";
    EXPECT_EQ(ask(keyword, &sub), 1);
}

// Every command keyword and every set and show option has an entry of its own in the
// shipped help file.
TEST(shipped_help_file, CoversTheLanguage) {
    std::ifstream in(std::string(TRELVIX_TEST_SOURCE_DIR) + "/../docs/trelvix.gih");
    ASSERT_TRUE(in) << "docs/trelvix.gih missing";
    // Keys are compared literally here, without help() and its abbreviations, so an entry for
    // "set" does not stand in for a missing "set title".
    std::set<std::string> keys;
    std::string line;
    // Only the "?" is cut off, so a trailing blank in the help file would make a key count as
    // missing. A bare "?" gives the empty key tested next.
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '?') keys.insert(line.substr(1));
    ASSERT_TRUE(keys.count("")) << "no top-level entry";

    const char *commands[] = {"help",   "test", "screendump", "pause", "print", "plot", "splot",
                              "replot", "set",  "show",       "clear", "shell", "save", "load",
                              "reread", "cd",   "pwd",        "exit",  "quit",  "!"};
    // EXPECT rather than ASSERT, here and in the loops below, so one run names every missing
    // entry.
    for (const char *c : commands) EXPECT_TRUE(keys.count(c)) << "no entry for command " << c;

    // The "no" forms need keys of their own: "noarrow" is looked up as "set noarrow". Such a key
    // can share the text of "set arrow" by standing directly beside it in the help file.
    const char *set_options[] = {
        "angles",         "arrow",      "noarrow",     "autoscale", "noautoscale", "border",
        "noborder",       "boxwidth",   "clip",        "noclip",    "hidden3d",    "nohidden3d",
        "clabel",         "noclabel",   "mapping",     "mapping3d", "contour",     "nocontour",
        "cntrparam",      "data style", "dgrid3d",     "nodgrid3d", "dummy",       "format",
        "function style", "label",      "nolabel",     "logscale",  "nologscale",  "offsets",
        "output",         "title",      "xlabel",      "ylabel",    "zlabel",      "xzeroaxis",
        "noxzeroaxis",    "yzeroaxis",  "noyzeroaxis", "zeroaxis",  "nozeroaxis",  "parametric",
        "noparametric",   "polar",      "nopolar",     "grid",      "nogrid",      "surface",
        "nosurface",      "key",        "nokey",       "tics",      "xmtics",      "ymtics",
        "zmtics",         "xdtics",     "ydtics",      "zdtics",    "xtics",       "ytics",
        "ztics",          "noxtics",    "noytics",     "noztics",   "ticslevel",   "samples",
        "isosamples",     "size",       "terminal",    "time",      "notime",      "rrange",
        "trange",         "urange",     "vrange",      "xrange",    "yrange",      "zrange",
        "view",           "zero"};
    for (const char *o : set_options)
        EXPECT_TRUE(keys.count(std::string("set ") + o)) << "no entry for set " << o;

    // Kept apart from the set options because the two differ: "functions style" here is "function
    // style" there, and "at", "variables" and "all" exist for show alone.
    const char *show_options[] = {
        "action_table", "at",         "arrow",     "autoscale", "border",
        "boxwidth",     "clip",       "mapping",   "contour",   "data style",
        "dgrid3d",      "dummy",      "format",    "functions", "functions style",
        "logscale",     "offsets",    "output",    "title",     "xlabel",
        "ylabel",       "zlabel",     "xzeroaxis", "yzeroaxis", "zeroaxis",
        "label",        "grid",       "key",       "plot",      "parametric",
        "polar",        "angles",     "tics",      "time",      "surface",
        "hidden3d",     "clabel",     "xtics",     "ytics",     "ztics",
        "samples",      "isosamples", "size",      "terminal",  "rrange",
        "trange",       "urange",     "view",      "vrange",    "variables",
        "version",      "xrange",     "yrange",    "zrange",    "zero",
        "all"};
    for (const char *o : show_options)
        EXPECT_TRUE(keys.count(std::string("show ") + o)) << "no entry for show " << o;

    // The list does not depend on build options, so png, svg and pdf need entries in every build.
    const char *terminals[] = {"unknown", "table",   "dumb",         "aifm",        "dxf",
                               "eepic",   "emtex",   "epson_180dpi", "epson_60dpi", "epson_lx800",
                               "gpic",    "hp500c",  "hpgl",         "hpljii",      "hpdj",
                               "hppj",    "latex",   "mf",           "mif",         "nec_cp6",
                               "pbm",     "pcl5",    "postscript",   "pslatex",     "pstricks",
                               "starc",   "texdraw", "tpic",         "vesa",        "vgal",
                               "png",     "svg",     "pdf"};
    for (const char *t : terminals)
        EXPECT_TRUE(keys.count(std::string("set terminal ") + t)) << "no entry for " << t;

    // Functions are filed under the word "functions", so "sin" is looked up as "functions sin".
    const char *functions[] = {
        "real",   "imag",  "arg",    "conjg", "sin",   "cos",   "tan",  "asin",   "acos",
        "atan",   "sinh",  "cosh",   "tanh",  "int",   "abs",   "sgn",  "sqrt",   "exp",
        "log10",  "log",   "besj0",  "besj1", "besy0", "besy1", "erf",  "erfc",   "gamma",
        "lgamma", "ibeta", "igamma", "rand",  "floor", "ceil",  "norm", "inverf", "invnorm"};
    for (const char *f : functions)
        EXPECT_TRUE(keys.count(std::string("functions ") + f)) << "no entry for " << f;

    // These topics are looked up exactly as written, with no prefix added.
    for (const char *topic :
         {"expressions", "expressions operators", "user-defined", "data-file", "splot datafile",
          "splot binary", "plot using", "plot thru", "plot with", "plot ranges", "line-editing"})
        EXPECT_TRUE(keys.count(topic)) << "no entry for " << topic;
}

}  // namespace
