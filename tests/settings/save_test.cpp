// A script written by save, loaded into a fresh session or into one whose settings all
// differ, must bring back exactly what "show all" reported when it was saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "piped_session.h"

namespace fs = std::filesystem;

namespace {

class SaveRoundTrip : public ::testing::Test {
protected:
    piped_session program{std::string("save-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name()};

    std::string run(const std::string &script) { return program.run(script); }

    // The report of the last "show all" of a run: from its version banner to the end.
    static std::string last_show_all(const std::string &err) {
        size_t at = err.rfind("\n\n\tT R E L V I X\n");
        EXPECT_NE(at, std::string::npos) << err;
        return at == std::string::npos ? std::string() : err.substr(at);
    }

    // Error reports put a caret line; a clean load has none.
    static bool has_error(const std::string &text) { return text.find("^\n") != std::string::npos; }

    // before_load: extra commands for the disturbed session (save never removes variables
    // or functions, so only those the saved session also has may be disturbed).
    void expect_round_trip(const std::string &session, const std::string &before_load = "") {
        std::string before = run(session + "\nsave 'saved.tvx'\nshow all\n");
        ASSERT_FALSE(has_error(before)) << before;
        std::string expected = last_show_all(before);

        std::string fresh = run("load 'saved.tvx'\nshow all\n");
        EXPECT_FALSE(has_error(fresh)) << fresh;
        EXPECT_EQ(last_show_all(fresh), expected) << "loaded into a fresh session";

        std::string over = run(disturbed + before_load + "load 'saved.tvx'\nshow all\n");
        EXPECT_FALSE(has_error(over)) << over;
        EXPECT_EQ(last_show_all(over), expected) << "loaded over other settings";
    }

    // Every setting that save writes, set to something that neither the defaults nor the
    // sessions below use. Variables and functions only reuse the sessions' names in order.
    const std::string disturbed =
        "set terminal dumb 30 10\nset output 'other.txt'\nset noclip points\nset noclip one\n"
        "set clip two\nset boxwidth 9\nset dummy m,n\nset format \"%.0f\"\nset grid\n"
        "set key -1,-1\nset label 7 \"extra\" at 9,9\nset label 1 'one'\nset arrow 9 to 2,2\n"
        "set logscale y 5\nset offsets 9,9,9,9\nset polar\nset parametric\nset view 10,10,3,3\n"
        "set samples 7\nset isosamples 3\nset contour base\nset cntrparam cubicspline\n"
        "set cntrparam levels discrete 7, 8\nset cntrparam order 9\nset cntrparam points 2\n"
        "set mapping cylindrical\nset dgrid3d 5,5,3\nset size 3,3\nset data style dots\n"
        "set function style impulses\nset noyzeroaxis\nset tics out\nset ticslevel 9\n"
        "set xtics (1, 2)\nset noytics\nset zmtics\nset title \"other\" 5,5\nset time 8,9\n"
        "set xlabel 'o' 7,7\nset rrange [7:8]\nset trange [7:8]\nset urange [7:8]\n"
        "set vrange [7:8]\nset xrange [7:8]\nset yrange [7:8]\nset zrange [7:8]\n"
        "set noautoscale\nset zero 0.5\n";
};

TEST_F(SaveRoundTrip, DefaultSettings) { expect_round_trip(""); }

TEST_F(SaveRoundTrip, BroadParametricSession) {
    expect_round_trip(
        "set terminal dumb 60 20\nset output 'plot.txt'\nset clip points\nset noclip one\n"
        "set clip two\nset noborder\nset boxwidth 0.5\nset format x \"%.1f\"\n"
        "set format y 'a \"%g\"'\nset grid\nset key 1,2,3\nset label 2 \"second\" at 1,2 right\n"
        "set label 'first' at -1.5,0.25,3\nset label 5 'say \"hi\"' centre\n"
        "set arrow 1 from 0,0 to 1,1\nset arrow 3 from 1,2,3 to 4,5,6 nohead\n"
        "set logscale xz 2\nset offsets 1, 2, 3, 4\nset angles degrees\nset polar\n"
        "set parametric\nset dummy s,w\nset view 45, 90, 2, 0.5\nset samples 50, 20\n"
        "set isosamples 5, 6\nset nosurface\nset contour both\nset noclabel\nset hidden3d\n"
        "set cntrparam bspline\nset cntrparam order 3\nset cntrparam levels incremental 0, 0.5, 2\n"
        "set cntrparam points 7\nset mapping spherical\nset dgrid3d 20,30,2\nset size 0.5,2\n"
        "set data style boxes\nset function style linespoints\nset noxzeroaxis\nset tics out\n"
        "set ticslevel 2\nset xtics (\"low\" 0, 'mid \"m\"' 5, 10)\nset ytics 0,0.5\n"
        "set noztics\nset title 'The \"main\" one' 2,-1\nset time 3,4\nset notime\n"
        "set rrange [1:2]\nset trange [-3:3]\nset xlabel \"x axis\" 1,1\nset xrange [:5]\n"
        "set ylabel \"y axis\"\nset yrange [-2:8]\nset zrange [0:1]\nset autoscale y\n"
        "set zero 1e-10\na = 3\nb = 2.5\nc = {1,-2}\nf(x) = x*a\ng(x,y) = x + d\n",
        "a = 100\nb = {0,1}\nf(x) = 0\n");
}

TEST_F(SaveRoundTrip, CartesianSessionWithOwnDummies) {
    // Loaded over a parametric session: leaving parametric mode renames the dummies.
    expect_round_trip(
        "set dummy p,q\nset noautoscale x\nset xmtics\nset ydtics\nset ztics 1,2,9\n"
        "set contour surface\nset cntrparam cubicspline\nset cntrparam levels discrete 1,2,3,5\n"
        "set time 1,2\nset logscale y\nset nokey\nset format \"%.3e\"\n"
        "set label 3 \"only\" at 1e5,-2e-3 right\nset xlabel 'it\"s'\nset zlabel \"z\" 0,4\n"
        "set noautoscale t\nset autoscale t\nset tics in\nset ytics\nset ydtics\n"
        "set xrange [-1:1]\nset autoscale x\nset yrange [0:1]\nset noautoscale y\n");
}

TEST_F(SaveRoundTrip, EachAutoscaleCombinationOfXAndY) {
    for (const char *session : {"set noautoscale x", "set noautoscale y", "set noautoscale xy",
                                "set noautoscale\nset autoscale xy"}) {
        SCOPED_TRACE(session);
        expect_round_trip(session);
    }
}

}  // namespace

namespace {

// The saved end of an incremental series must give back the same number of levels although
// the count is recomputed by truncating (end - start) / increment.
TEST_F(SaveRoundTrip, IncrementalLevelsKeepTheirCount) {
    for (const char *levels :
         {"0, 2/3.0, 2", "0, 0.7, 4.2", "-1, 0.1, 0.5", "5, -0.3, 2", "0, 1, 0"}) {
        SCOPED_TRACE(levels);
        expect_round_trip(std::string("set contour\nset cntrparam levels incremental ") + levels);
    }
}

}  // namespace

namespace {

// The last plot command is the saved script's last line: loading it plots again, which
// also brings back the ranges that the plot autoscaled.
TEST_F(SaveRoundTrip, WithALastPlot) {
    expect_round_trip("set terminal table\nset output 'table.txt'\nset samples 10\n"
                      "plot [0:3] x**2 title 'sq'");
}

}  // namespace

namespace {

// A session whose own commands may fail (the failures are part of what is checked): the
// saved script loads without an error into a fresh session and gives the same "show all".
class SaveAfterFailures : public SaveRoundTrip {
protected:
    void expect_loads_back(const std::string &session) {
        std::string before = run(session + "\nsave 'saved.tvx'\nshow all\n");
        std::string expected = last_show_all(before);
        std::string fresh = run("load 'saved.tvx'\nshow all\n");
        EXPECT_FALSE(has_error(fresh)) << fresh << "\nsession:\n" << session;
        EXPECT_EQ(last_show_all(fresh), expected) << "session:\n" << session;
    }
};

TEST_F(SaveAfterFailures, RefusedTerminalsExtremeNumbersAndWidenedRanges) {
    const char *sessions[] = {
        // A refused terminal leaves the options of the one in force.
        "set terminal postscript eps color 20\nset terminal vesa 1e20",
        "set terminal postscript eps color 20\nset terminal dumb 0 0",
        "set terminal pbm medium gray\nset terminal pbm huge",
        // The smallest int, which no literal can give.
        "set time -2147483647-1,-2147483647-1\nset title 't' -2147483647-1,2147483647",
        "set contour\nset cntrparam levels auto -2147483647-1",
        "set offsets -2147483647-1, 2147483647, -2147483647-1, 1",
        "set dgrid3d 10,10,-2147483647-1\nset nodgrid3d",
        // Values beyond what an expression gives: the end of a series, a widened range.
        "set contour\nset cntrparam levels incremental 1e38,1e38",
        "set contour\nset cntrparam levels incremental -1.7e38,-1e38",
        // A step that %g would round, from which show computes the end.
        "set contour\nset cntrparam levels auto -300\nset cntrparam levels incremental "
        "-3.25,123456.789",
        // An end so far from the start that the step is lost in it.
        "set contour\nset cntrparam levels auto 7\nset cntrparam levels incremental -1.7e38,1e-30",
        "set terminal dumb\nset output '/dev/null'\nplot 1.7e38",
        "set terminal dumb\nset output '/dev/null'\nplot -1.7e38",
        "set terminal dumb\nset output '/dev/null'\nset xrange [-1.7e38:1.7e38]\nsplot 1.7e38",
    };
    for (const char *session : sessions) {
        SCOPED_TRACE(session);
        expect_loads_back(session);
    }
}

// Sessions drawn from a table of set commands with ordinary and extreme arguments, some of
// them refused; the seed is fixed, so a failure names a session that can be run again.
TEST_F(SaveAfterFailures, GeneratedSessionsLoadBackWhole) {
    std::mt19937 rng(1717);
    auto pick = [&](std::initializer_list<const char *> l) {
        return std::string(l.begin()[std::uniform_int_distribution<size_t>(0, l.size() - 1)(rng)]);
    };
    auto integer = [&] { return pick({"0", "1", "-1", "7", "2147483647", "-2147483647-1"}); };
    auto real = [&] {
        return pick({"0", "0.5", "-3.25", "1e-30", "123456.789", "1e38", "-1e38", "1.7e38",
                     "-1.7e38", "1.70141e38"});
    };
    auto text = [&] { return pick({"'plain'", "'say \"hi\"'", "\"it's\"", "\"\""}); };
    const std::vector<std::function<std::string()>> commands = {
        [&] { return "set offsets " + real() + "," + real() + "," + real() + "," + real(); },
        [&] { return "set time " + integer() + "," + integer(); },
        [&] { return "set title " + text() + " " + integer() + "," + integer(); },
        [&] { return "set xlabel " + text() + " " + integer() + "," + integer(); },
        [&] { return "set zlabel " + text() + " " + integer() + "," + integer(); },
        [&] { return "set cntrparam levels auto " + integer(); },
        [&] { return "set cntrparam levels incremental " + real() + "," + real(); },
        [&] { return "set cntrparam levels incremental " + real() + "," + real() + "," + real(); },
        [&] { return "set cntrparam levels discrete " + real() + "," + real(); },
        [&] {
            return "set contour " + pick({"base", "surface", "both"});
        },
        [&] {
            return "set " + pick({"x", "y", "z", "t", "u", "r"}) + "range [" + real() + ":" +
                   real() + "]";
        },
        [&] {
            return "set label " + pick({"1", "2", "30"}) + " " + text() + " at " + real() + "," +
                   real();
        },
        [&] {
            return "set arrow " + pick({"1", "4"}) + " from " + real() + "," + real() + " to " +
                   real() + "," + real();
        },
        [&] { return "set dgrid3d " + integer() + "," + integer() + "," + integer(); },
        [&] { return "set view " + real() + "," + real() + "," + real() + "," + real(); },
        [&] {
            return "set samples " + pick({"2", "30", "2147483647"});
        },
        [&] { return "set ticslevel " + real(); },
        [&] { return "set zero " + real(); },
        [&] {
            return pick({"set terminal postscript eps color 20", "set terminal vesa 1e20",
                         "set terminal dumb 40 12", "set terminal dumb 0 0",
                         "set terminal pbm large color", "set terminal pbm huge",
                         "set terminal latex", "set terminal hpljii 150"});
        },
        [&] {
            return "set terminal dumb\nset output '/dev/null'\nplot " +
                   pick({"1.7e38", "-1.7e38", "x", "1e38*x"});
        },
        [&] {
            return "set terminal dumb\nset output '/dev/null'\nset isosamples 3\nsplot " +
                   pick({"1.7e38", "x*y", "-1.7e38*(x>0)"});
        },
    };
    for (int n = 0; n < 25; n++) {
        std::string session;
        const int length = std::uniform_int_distribution<int>(3, 10)(rng);
        for (int i = 0; i < length; i++)
            session +=
                commands[std::uniform_int_distribution<size_t>(0, commands.size() - 1)(rng)]() +
                "\n";
        SCOPED_TRACE("session " + std::to_string(n));
        expect_loads_back(session);
    }
}

}  // namespace
