// Reports on states that the set command cannot reach, and the quoting of texts in saved
// scripts; the ordinary reports are checked by the script cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <cstring>

#include "core/settings.h"
#include "core/util.h"
#include "expr/scanner.h"
#include "plot2d/plot.h"
#include "settings/setshow.h"

// Report and save routines without a shared header.
void show_ticdef(bool on, char letter, const tic_definition &def);
void show_contour();
void save_set_all(FILE *fp);
void save_tics(FILE *fp, bool on, char letter, const tic_definition &def);

namespace {

std::string saved_settings() {
    FILE *fp = std::tmpfile();
    EXPECT_NE(fp, nullptr);
    if (!fp) return {};
    save_set_all(fp);
    std::string text;
    std::rewind(fp);
    for (int c; (c = std::fgetc(fp)) != EOF;) text += static_cast<char>(c);
    std::fclose(fp);
    return text;
}

bool has_line(const std::string &text, const std::string &line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(ShowTicdef, UnknownKindIsAnInternalError) {
    tic_definition def;
    def.kind = 9;
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(show_ticdef(true, 'x', def), command_abort);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("unknown ticdef type in show_ticdef()"), std::string::npos) << err;
    EXPECT_EQ(err.find('^'), std::string::npos) << "reported without a caret";
}

// The discrete list has room for MAX_DISCRETE_LEVELS values; a larger count must not read
// past it, in the report or in the saved script.
TEST(ShowContour, DiscreteCountBeyondTheListStaysInside) {
    int old_draw = draw_contour, old_kind = levels_kind, old_count = contour_levels;
    draw_contour = 1;
    levels_kind = 2;
    contour_levels = MAX_DISCRETE_LEVELS + 10;
    ::testing::internal::CaptureStderr();
    show_contour();
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string saved = saved_settings();
    draw_contour = old_draw;
    levels_kind = old_kind;
    contour_levels = old_count;

    size_t at = err.find("discrete levels at ");
    ASSERT_NE(at, std::string::npos) << err;
    std::string line = err.substr(at, err.find('\n', at) - at);
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), MAX_DISCRETE_LEVELS - 1) << line;
    at = saved.find("set cntrparam levels discrete ");
    ASSERT_NE(at, std::string::npos) << saved;
    line = saved.substr(at, saved.find('\n', at) - at);
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), MAX_DISCRETE_LEVELS - 1) << line;
}

// The language's strings have no escapes: a text is written between the quote it does not
// contain; one holding both kinds (which no single string token can produce) still gives a
// line that loads, with its double quotes turned into single ones.
TEST(SaveQuoting, TextsAreWrittenAsLoadableStrings) {
    struct {
        const char *text, *title_line, *label_line;
    } cases[] = {
        {"plain", "set title \"plain\" 0,0", "set label 1 \"plain\" at 0,0,0 left"},
        {"it's", "set title \"it's\" 0,0", "set label 1 \"it's\" at 0,0,0 left"},
        {"say \"hi\"", "set title 'say \"hi\"' 0,0", "set label 1 'say \"hi\"' at 0,0,0 left"},
        {"a\"b'c", "set title \"a'b'c\" 0,0", "set label 1 \"a'b'c\" at 0,0,0 left"},
    };
    std::string old_title = title;
    for (const auto &c : cases) {
        title = c.text;
        first_label = std::make_unique<user_label>();
        first_label->tag = 1;
        first_label->text = c.text;
        std::string saved = saved_settings();
        EXPECT_TRUE(has_line(saved, c.title_line)) << c.text << "\n" << saved;
        EXPECT_TRUE(has_line(saved, c.label_line)) << c.text << "\n" << saved;
    }
    first_label.reset();
    title = old_title;
}

TEST(SaveTics, EachKindOfDefinition) {
    tic_definition series;
    series.kind = TIC_SERIES;
    series.start = -1;
    series.increment = 0.5;
    series.end = SCALE_LIMIT;
    tic_definition bounded = tic_definition{};
    bounded.kind = TIC_SERIES;
    bounded.start = 4;
    bounded.increment = 3;
    bounded.end = 10;
    tic_definition user;
    user.kind = TIC_USER;
    user.first_mark = std::make_unique<tic_mark>();
    user.first_mark->position = 1.5;
    user.first_mark->label = std::string("a \"b\"");
    user.first_mark->next = std::make_unique<tic_mark>();
    user.first_mark->next->position = 2;
    tic_definition month;
    month.kind = TIC_MONTH;
    tic_definition day;
    day.kind = TIC_DAY;
    tic_definition computed;

    struct {
        bool on;
        char letter;
        const tic_definition *def;
        const char *text;
    } cases[] = {
        {false, 'x', &user, "set noxtics\n"},
        {true, 'y', &computed, "set ytics\n"},
        {true, 'x', &series, "set xtics -1,0.5\n"},
        {true, 'z', &bounded, "set ztics 4,3,10\n"},
        {true, 'x', &user, "set xtics ('a \"b\"' 1.5, 2)\n"},
        {true, 'y', &month, "set ytics\nset ymtics\n"},
        {true, 'z', &day, "set ztics\nset zdtics\n"},
    };
    for (const auto &c : cases) {
        FILE *fp = std::tmpfile();
        ASSERT_NE(fp, nullptr);
        save_tics(fp, c.on, c.letter, *c.def);
        std::string text;
        std::rewind(fp);
        for (int ch; (ch = std::fgetc(fp)) != EOF;) text += static_cast<char>(ch);
        std::fclose(fp);
        EXPECT_EQ(text, c.text);
    }
}

// After a 3D plot in parametric mode the parameters are u and v, not t.
TEST(ShowAll, ParametricAfterASurfacePlotListsUAndV) {
    bool old_parametric = parametric, old_3d = is_3d_plot;
    parametric = true;
    is_3d_plot = true;
    std::strcpy(input_line, "show all");
    num_tokens = scanner(input_line);
    c_token = 0;
    ::testing::internal::CaptureStderr();
    show_command();
    std::string err = ::testing::internal::GetCapturedStderr();
    parametric = old_parametric;
    is_3d_plot = old_3d;

    std::string ranges = strprintf("\turange is [%g : %g]\n\tvrange is [%g : %g]\n\trrange is [",
                                   umin, umax, vmin, vmax);
    EXPECT_NE(err.find(ranges), std::string::npos) << err;
    EXPECT_EQ(err.find("\ttrange"), std::string::npos) << err;
    EXPECT_NE(err.find(strprintf("\tautoscaling is \tu: %s, v: %s, x: ", autoscale_u ? "ON" : "OFF",
                                 autoscale_v ? "ON" : "OFF")),
              std::string::npos)
        << err;
}

// After a 2D plot in parametric mode the parameter is t: its range comes before r, and
// there is no u or v range.
TEST(ShowAll, ParametricAfterACurvePlotListsT) {
    bool old_parametric = parametric, old_3d = is_3d_plot, old_polar = polar;
    parametric = true;
    is_3d_plot = false;
    polar = false;
    std::strcpy(input_line, "show all");
    num_tokens = scanner(input_line);
    c_token = 0;
    ::testing::internal::CaptureStderr();
    show_command();
    std::string err = ::testing::internal::GetCapturedStderr();
    parametric = old_parametric;
    is_3d_plot = old_3d;
    polar = old_polar;

    std::string ranges = strprintf("\ttime is %s, offset at %d, %d\n\ttrange is [%g : %g]\n"
                                   "\trrange is [",
                                   timedate ? "ON" : "OFF", time_xoffset, time_yoffset, tmin, tmax);
    EXPECT_NE(err.find(ranges), std::string::npos) << err;
    EXPECT_EQ(err.find("\turange"), std::string::npos) << err;
    EXPECT_EQ(err.find("\tvrange"), std::string::npos) << err;
    EXPECT_NE(err.find(strprintf("\tautoscaling is \tt: %s, x: ", autoscale_t ? "ON" : "OFF")),
              std::string::npos)
        << err;
}

}  // namespace
