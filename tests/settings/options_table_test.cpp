// The table of options: every keyword form that set accepts must be written back by save, so
// that a fresh program loading the saved script shows the same settings; and no word may
// match forms of two rows, since set and show try the rows in one fixed order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "piped_session.h"
#include "settings/options_table.h"

namespace fs = std::filesystem;

namespace {

// A keyword form as almost_equals reads it: the whole word, and how much of it is required.
struct form_shape {
    std::string word;
    size_t required;
};

// The '$' is removed and its index becomes the required length: "c$lip" gives "clip" with 1. A
// form without '$' must be typed in full, so "at" requires 2.
form_shape shape(const char *form) {
    std::string f = form;
    size_t dollar = f.find('$');
    if (dollar == std::string::npos) return {f, f.size()};
    return {f.substr(0, dollar) + f.substr(dollar + 1), dollar};
}

// A word fits when it is a beginning of the full word and long enough: "cl" fits "c$lip", but
// "clips" does not, since the comparison covers the whole typed word.
bool form_accepts(const char *form, const std::string &word) {
    form_shape s = shape(form);
    return word.size() >= s.required && s.word.compare(0, word.size(), word) == 0;
}

// Some word matches both forms when their common start covers what each requires.
bool forms_overlap(const char *a, const char *b) {
    form_shape sa = shape(a), sb = shape(b);
    size_t common = 0;
    while (common < sa.word.size() && common < sb.word.size() && sa.word[common] == sb.word[common])
        common++;
    // For "c$lip" and "cl$abel" the common start is 2 long and the larger requirement is 2, so
    // "cl" picks both. "c$lip" and "co$ntour" share 1 character against a requirement of 2, so no
    // word fits both.
    return common >= std::max(sa.required, sb.required);
}

// The pointer to member lets the same loops check either set_words or show_words. Each pair of
// different rows is compared once; forms within one row may overlap, since they lead to the same
// row. Null entries are unused places in the fixed-size array and are skipped.
template <size_t N>
void expect_no_overlap(const char *what, std::array<const char *, N> option_row::*words) {
    auto rows = option_rows();
    for (size_t i = 0; i < rows.size(); i++)
        for (size_t j = i + 1; j < rows.size(); j++)
            for (const char *a : rows[i].*words)
                for (const char *b : rows[j].*words)
                    if (a && b) {
                        EXPECT_FALSE(forms_overlap(a, b))
                            << what << ": " << a << " (" << rows[i].name << ") and " << b << " ("
                            << rows[j].name << ")";
                    }
}

TEST(OptionTable, EveryRowWithASaveWriterIsSavedOnce) { EXPECT_TRUE(each_writer_saved_once()); }

TEST(OptionTable, NoWordSelectsTwoRows) {
    // The check itself: the pairs the tables single out as close must be told apart, and a
    // real overlap must be seen.
    EXPECT_FALSE(forms_overlap("c$lip", "co$ntour"));
    EXPECT_FALSE(forms_overlap("z$ero", "zeroa$xis"));
    EXPECT_FALSE(forms_overlap("tic$s", "ticsl$evel"));
    EXPECT_TRUE(forms_overlap("c$lip", "cl$abel"));
    EXPECT_FALSE(forms_overlap("at", "a$ll"));
    EXPECT_TRUE(forms_overlap("a$ll", "al$pha"));

    // Set and show words are checked apart, so a word may select one row for set and another for
    // show.
    expect_no_overlap("set", &option_row::set_words);
    expect_no_overlap("show", &option_row::show_words);
}

// Sessions that change each option, per row: every set form of the row is used in one of
// them. They are also loaded over one another, so a saved line that only works from the
// defaults shows up.
struct row_examples {
    // Each string is a script of commands split by newlines, run from the default settings; its
    // index also numbers the save file it writes.
    std::vector<std::string> sessions;
    std::string show;        // the show command that reports the row (show all follows it)
    // A probe must end with a newline, because the report commands are appended directly to it.
    std::string probe = "";  // run before the reports in both sessions, to make them visible
};

// Keyed by the name of the option row. A new row that can be set needs an entry here, and each of
// its set forms must occur in some session. Sessions that return to a default are useful too:
// loaded over another session, their save file has to undo that session's change. The cost grows
// with the square of the count: n sessions take n * n + n + 1 runs of the program, so the nine of
// "data style" take 91.
const std::map<std::string, row_examples> examples = {
    {"arrow",
     {{"set arrow 2 from 1,2,3 to 4,5,6 nohead\nset arrow to 1,1",
       "set arrow 1 to 1,1\nset arrow 2 from -1,-1 to 2,2\nset noarrow 1"},
      "show arrow"}},
    {"autoscale",
     {{"set noautoscale", "set noautoscale\nset autoscale xy", "set noautoscale x",
       "set noautoscale y\nset noautoscale z", "set noautoscale u\nset noautoscale t",
       "set noautoscale v\nset noautoscale r", "set noautoscale\nset autoscale"},
      "show autoscale",
      // u and v are reported after a 3D plot in parametric mode, r in polar mode.
      "set terminal table\nset output 'probe.txt'\nset parametric\nset polar\n"
      "splot u,v,u\n"}},
    {"border", {{"set noborder", "set border"}, "show border"}},
    {"boxwidth", {{"set boxwidth 2.5", "set boxwidth 3\nset boxwidth"}, "show boxwidth"}},
    {"clip",
     {{"set clip", "set clip two", "set noclip", "set noclip one\nset clip points",
       "set clip points\nset noclip points\nset noclip two"},
      "show clip"}},
    {"hidden3d", {{"set hidden3d", "set nohidden3d"}, "show hidden3d"}},
    {"clabel", {{"set noclabel", "set clabel"}, "show clabel"}},
    {"mapping",
     {{"set mapping spherical", "set mapping cylindrical", "set mapping cartesian"},
      "show mapping"}},
    {"contour",
     {{"set contour", "set contour surface", "set contour both", "set contour\nset nocontour"},
      "show contour"}},
    {"cntrparam",
     {{"set cntrparam bspline\nset cntrparam order 7\nset cntrparam points 9\n"
       "set cntrparam levels 12",
       "set cntrparam cubicspline\nset cntrparam levels discrete 1,2.5,4",
       "set cntrparam levels incremental -1,0.25,3", "set cntrparam levels incremental 2,0.5",
       "set cntrparam levels auto 8\nset cntrparam linear\nset cntrparam points 3",
       "set cntrparam order 6\nset cntrparam"},
      "show contour",
      "set contour\n"}},
    {"data style",
     {{"set data style lines", "set data style impulses", "set data style linespoints",
       "set data style dots", "set data style errorbars", "set data style boxes",
       "set data style boxerrorbars", "set data style steps", "set data style points"},
      "show data style"}},
    {"dgrid3d",
     {{"set dgrid3d 20,30,4", "set dgrid3d ,,7\nset nodgrid3d", "set dgrid3d"}, "show dgrid3d"}},
    {"dummy", {{"set dummy a,b", "set dummy ,q", "set dummy w"}, "show dummy"}},
    {"format",
     {{"set format x '%.3f'", "set format y \"%e\"\nset format z '%5.1g'", "set format xy '[%g]'",
       "set format \"%.1f\"", "set format x 'a\"b%g'"},
      "show format"}},
    {"function style",
     {{"set function style points", "set function style steps"}, "show functions style"}},
    {"label",
     {{"set label 2 'two' at 1,2,3 right\nset label 'first' at -1,-2 centre",
       "set label 1 \"it's\" at 0.5,0.5\nset label 4 'x\"y' at 1,1 left\nset nolabel 1"},
      "show label"}},
    {"logscale",
     {{"set logscale", "set logscale xz 2", "set logscale\nset nologscale y",
       "set logscale y 3\nset nologscale"},
      "show logscale"}},
    {"offsets", {{"set offsets 1, 2.5, -3, 4", "set offsets 1,2", "set offsets"}, "show offsets"}},
    {"output",
     {{"set output 'out.txt'", "set output \"it's.txt\"", "set output 'out.txt'\nset output"},
      "show output"}},
    {"title",
     {{"set title 'The \"best\" plot' 2,-1", "set title \"it's\" 3", "set title ,5"},
      "show title"}},
    {"xlabel", {{"set xlabel 'along' 1,2", "set xlabel ,-3"}, "show xlabel"}},
    {"ylabel", {{"set ylabel \"up\" -1", "set ylabel 'a\"b'"}, "show ylabel"}},
    {"zlabel", {{"set zlabel 'height' 0,4", "set zlabel \"z\"\nset zlabel"}, "show zlabel"}},
    {"xzeroaxis", {{"set noxzeroaxis", "set xzeroaxis"}, "show xzeroaxis"}},
    {"yzeroaxis", {{"set noyzeroaxis", "set yzeroaxis"}, "show yzeroaxis"}},
    {"zeroaxis", {{"set nozeroaxis", "set zeroaxis"}, "show zeroaxis"}},
    {"parametric",
     {{"set parametric", "set noparametric", "set parametric\nset dummy a,b"}, "show parametric"}},
    {"polar",
     {{"set polar", "set angles degrees\nset polar", "set parametric\nset polar",
       "set polar\nset nopolar"},
      "show polar"}},
    {"angles", {{"set angles degrees", "set angles radians", "set angles"}, "show angles"}},
    {"grid", {{"set grid", "set nogrid"}, "show grid"}},
    {"surface", {{"set nosurface", "set surface"}, "show surface"}},
    {"key", {{"set key 1,2", "set key 1,2,3", "set nokey", "set key"}, "show key"}},
    {"tics", {{"set tics out", "set tics in", "set tics"}, "show tics"}},
    {"xtics",
     {{"set xtics 0,2", "set xtics -1,0.5,4", "set xtics (\"a\" 1, 2, 'b\"' 3)", "set xmtics",
       "set xdtics", "set noxtics", "set xtics 1,1\nset xtics"},
      "show xtics"}},
    {"ytics",
     {{"set ymtics", "set ydtics", "set ytics 1,2", "set ytics (0, 5)", "set noytics", "set ytics"},
      "show ytics"}},
    {"ztics",
     {{"set zmtics", "set zdtics", "set ztics 3,-1,-4", "set noztics", "set ztics"}, "show ztics"}},
    {"ticslevel", {{"set ticslevel 2.5", "set ticslevel 0"}, "show tics"}},
    {"samples", {{"set samples 37", "set samples 50, 20"}, "show samples"}},
    {"isosamples", {{"set isosamples 5", "set isosamples 3, 7"}, "show isosamples"}},
    {"size", {{"set size 0.5,2", "set size 2,2\nset size"}, "show size"}},
    {"terminal",
     {{"set terminal dumb 40 20", "set terminal postscript", "set terminal table",
       "set terminal latex"},
      "show terminal"}},
    {"time", {{"set time", "set time 2,3", "set time ,4\nset notime", "set notime"}, "show time"}},
    {"rrange", {{"set rrange [-2:3.5]", "set rrange [:7]"}, "show rrange"}},
    {"trange", {{"set trange [-2:3.5]", "set trange [1 to 2]"}, "show trange"}},
    {"urange", {{"set urange [-2:3.5]", "set urange [4:]"}, "show urange"}},
    {"vrange", {{"set vrange [-2:3.5]", "set vrange [:0.25]"}, "show vrange"}},
    {"xrange", {{"set xrange [-2:3.5]", "set xrange [:7]"}, "show xrange"}},
    {"yrange", {{"set yrange [-2:3.5]", "set yrange [1 to 2]"}, "show yrange"}},
    {"zrange", {{"set zrange [-2:3.5]", "set zrange [0.5:]"}, "show zrange"}},
    {"view", {{"set view 30,40,1.5,2", "set view 100", "set view ,,,3"}, "show view"}},
    {"zero", {{"set zero 1e-5", "set zero 0"}, "show zero"}},
};

// The round trip below can only test what the examples contain, so this test makes sure that they
// cover the rows and their set forms.
TEST(OptionTable, EverySetFormHasAnExample) {
    std::set<std::string> with_set;
    for (const option_row &row : option_rows()) {
        if (!row.set) continue;
        with_set.insert(row.name);
        auto found = examples.find(row.name);
        ASSERT_NE(found, examples.end()) << "no example for " << row.name;
        for (const char *form : row.set_words) {
            if (!form) continue;
            bool used = false;
            for (const std::string &session : found->second.sessions) {
                std::istringstream lines(session);
                std::string set_word, option;
                while (lines >> set_word >> option) {
                    used = used || (set_word == "set" && form_accepts(form, option));
                    // Only the first two words of a command are needed. The rest of the line is
                    // skipped so that arguments are not read as the next command; after the last
                    // line the next read fails and ends the loop.
                    lines.ignore(1 << 20, '\n');
                }
            }
            EXPECT_TRUE(used) << "no example uses \"" << form << "\" of " << row.name;
        }
    }
    // The other direction: a misspelt or outdated name in the examples would otherwise go
    // unnoticed, since the round trip takes its names from the option rows.
    for (const auto &[name, unused] : examples)
        EXPECT_TRUE(with_set.count(name)) << name << " is no row with a set form";
}

class OptionRoundTrip : public ::testing::TestWithParam<std::string> {
protected:
    // Shared by the runs of one test, which must see the same files: one run saves a script that a
    // later run loads.
    piped_session program{"options"};

    // One run of the program on a piped script, in a fresh process; returns standard error.
    std::string run(const std::string &script) { return program.run(script); }

    static bool has_error(const std::string &text) {
        // An error is recognised by a line ending in a caret or by "line" with a number and a
        // colon. The expression is static so that it is built once.
        static const std::regex report("\\^\n|line [0-9]+:");
        return std::regex_search(text, report);
    }

    // The reports, from the version banner that starts them to the end of the run.
    std::string reports(const std::string &before, const row_examples &ex) {
        // The probe comes after the caller's commands, so a save among them does not record the
        // probe's settings. The version banner is asked for before the other reports, to mark
        // where they start.
        std::string err =
            run(before + "\n" + ex.probe + "show version\n" + ex.show + "\nshow all\n");
        // Two runs that fail in the same way could print equal reports, so an error has to fail
        // the test by itself.
        EXPECT_FALSE(has_error(err)) << before << "\n" << err;
        size_t at = err.find("\n\tT R E L V I X\n");
        EXPECT_NE(at, std::string::npos) << err;
        // Without the banner the check above has already failed; the whole text is returned
        // because substr would throw for npos.
        return at == std::string::npos ? err : err.substr(at);
    }
};

// First each session is run and saved, and its reports are kept as the expected ones. Then each
// saved script is loaded, once from the defaults and once over the state left by each other
// session, and must give the same reports again.
TEST_P(OptionRoundTrip, SavedSettingsLoadBackIntoAFreshProgram) {
    const row_examples &ex = examples.at(GetParam());
    const std::vector<std::string> &sessions = ex.sessions;
    std::vector<std::string> expected;
    for (size_t i = 0; i < sessions.size(); i++)
        expected.push_back(
            reports(sessions[i] + "\nsave 'saved" + std::to_string(i) + ".tvx'", ex));
    std::string defaults = reports("", ex);

    for (size_t i = 0; i < sessions.size(); i++) {
        SCOPED_TRACE(sessions[i]);
        std::string load = "load 'saved" + std::to_string(i) + ".tvx'";
        EXPECT_EQ(reports(load, ex), expected[i]) << "loaded into a fresh program";
        // Guards against a test that can't fail: if the sessions all reported the same as the
        // defaults, a save file without any effect would pass. A session that ends at the defaults
        // still counts when another one differs from it.
        bool changes_something = expected[i] != defaults;
        for (size_t j = 0; j < sessions.size(); j++) {
            if (j == i) continue;
            // The other session runs first in the same process, so the saved script must also
            // write back settings that are at their default, or the other session's values would
            // remain.
            EXPECT_EQ(reports(sessions[j] + "\n" + load, ex), expected[i])
                << "loaded over: " << sessions[j];
            changes_something = changes_something || expected[j] != expected[i];
        }
        EXPECT_TRUE(changes_something) << "no session shows anything for the load to change";
    }
}

// Rows are filtered as in EverySetFormHasAnExample, so once that test passes, examples.at finds an
// entry for each name.
std::vector<std::string> rows_with_set() {
    std::vector<std::string> names;
    for (const option_row &row : option_rows())
        if (row.set) names.push_back(row.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EachRow, OptionRoundTrip, ::testing::ValuesIn(rows_with_set()),
                         [](const ::testing::TestParamInfo<std::string> &param) {
                             // Test names may hold only letters, digits and underscores, so "data
                             // style" becomes data_style.
                             std::string name = param.param;
                             for (char &c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
