// A script written by save, loaded into a fresh session or into one whose settings all
// differ, must bring back exactly what "show all" reported when it was saved.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class SaveRoundTrip : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / (std::string("trelvix-save-") + info->name() + "-" +
                                           std::to_string(std::random_device{}()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the binary on the script as a piped session; returns its standard error.
    std::string run(const std::string &script) {
        std::ofstream(dir / "in.tvx") << script;
        std::string cmd = "cd '" + dir.string() + "' && env -i PATH=/usr/bin:/bin LC_ALL=C " +
                          "SOURCE_DATE_EPOCH=0 '" TRELVIX_BINARY "' <in.tvx >out.txt 2>err.txt";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << script;
        std::ifstream in(dir / "err.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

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
