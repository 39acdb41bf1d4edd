// The renderer's tic labels seen through a recording terminal row: name tics and the minor
// tics of a logarithmic axis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot2d/graphics.h"
#include "plot2d/plot.h"
#include "settings/settings.h"
#include "term/term.h"

namespace {

std::vector<std::string> texts;

void rec_nop() {}
int rec_scale(double, double) { return 0; }
void rec_uu(unsigned, unsigned) {}
void rec_i(int) {}
void rec_text(unsigned, unsigned, const char *s) { texts.emplace_back(s); }
int rec_angle(int) { return 0; }
int rec_justify(int) { return 0; }
void rec_point(unsigned, unsigned, int) {}
void rec_arrow(unsigned, unsigned, unsigned, unsigned, int) {}

class RecordingTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_row = term_tbl[term_row];
        saved_term = term;
        saved_init = term_init;
        term_entry &t = term_tbl[term_row];
        t.xmax = 1000; t.ymax = 1000; t.v_char = t.h_char = t.v_tic = t.h_tic = 10;
        t.init = t.reset = t.text = t.graphics = rec_nop;
        t.scale = rec_scale;
        t.move = t.vector = rec_uu;
        t.linetype = rec_i;
        t.put_text = rec_text;
        t.text_angle = rec_angle;
        t.justify_text = rec_justify;
        t.point = rec_point;
        t.arrow = rec_arrow;
        term = term_row;
        term_init = true;
        texts.clear();
        key = 0;
        xtics = ytics = true;
        autoscale_lx = autoscale_ly = false;
        cp = cp_alloc(1);
        cp->count = 1;
        cp->points[0].state = in_range;
    }
    void TearDown() override
    {
        term_tbl[term_row] = saved_row;
        term = saved_term;
        term_init = saved_init;
        xticdef.kind = TIC_COMPUTED;
        yticdef.kind = TIC_COMPUTED;
        is_log_y = false;
        base_log_y = log_base_log_y = 0;
        xtics = ytics = true;
        key = -1;
        autoscale_lx = autoscale_ly = true;
    }
    // Row 0 is never drawn on by the plot command itself, so borrowing it is safe here.
    static constexpr int term_row = 0;
    term_entry saved_row{};
    int saved_term = 0;
    bool saved_init = false;
    std::unique_ptr<curve_plot> cp;
};

std::vector<std::string> only(const std::vector<std::string> &all, const std::vector<std::string> &set)
{
    std::vector<std::string> r;
    for (auto &s : all)
        for (auto &w : set)
            if (s == w) r.push_back(s);
    return r;
}

const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST_F(RecordingTerminal, MonthTicsOverOneYear)
{
    xticdef.kind = TIC_MONTH;
    cp->points[0].x = 5;
    do_plot(cp.get(), 1, 1, 12, 0, 1);
    EXPECT_EQ(only(texts, months), months);
}

TEST_F(RecordingTerminal, MonthTicsStartWithDecemberAtZero)
{
    xticdef.kind = TIC_MONTH;
    do_plot(cp.get(), 1, 0, 13, 0, 1);
    auto got = only(texts, months);
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got.front(), "Dec");
    EXPECT_EQ(got.back(), "Jan");
}

TEST_F(RecordingTerminal, DayTicsWrapAtSunday)
{
    yticdef.kind = TIC_DAY;
    const std::vector<std::string> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    do_plot(cp.get(), 1, 0, 1, -1, 7);
    // first = -1 -> day (-1 mod 7) = Sat, then Sun ... Sat, Sun.
    std::vector<std::string> want = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    EXPECT_EQ(only(texts, days), want);
}

TEST_F(RecordingTerminal, LogAxisOverSixDecadesGetsMinorTicsAtTwoFiveEight)
{
    is_log_y = true;
    base_log_y = 10;
    log_base_log_y = std::log(10.0);
    xtics = false;
    do_plot(cp.get(), 1, 0, 1, 0, 6);
    std::vector<std::string> majors, minors;
    for (auto &s : texts) (s.empty() ? minors : majors).push_back(s);
    EXPECT_EQ(majors, (std::vector<std::string>{"1", "10", "100", "1000", "10000", "100000", "1e+06"}));
    // 2, 5 and 8 times each of the six full decades; the seventh would lie above the axis.
    EXPECT_EQ(minors.size(), 18u);
}

}  // namespace
