// The renderer's tic labels seen through a recording terminal row: name tics and the minor
// tics of a logarithmic axis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/settings.h"
#include "plot2d/graphics.h"
#include "plot2d/plot.h"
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
    void SetUp() override {
        saved_row = term_tbl[term_row];
        saved_term = term;
        saved_init = term_init;
        term_entry &t = term_tbl[term_row];
        t.xmax = 1000;
        t.ymax = 1000;
        t.v_char = t.h_char = t.v_tic = t.h_tic = 10;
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
    void TearDown() override {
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

std::vector<std::string> only(const std::vector<std::string> &all,
                              const std::vector<std::string> &set) {
    std::vector<std::string> r;
    for (auto &s : all)
        for (auto &w : set)
            if (s == w) r.push_back(s);
    return r;
}

const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

TEST_F(RecordingTerminal, MonthTicsOverOneYear) {
    xticdef.kind = TIC_MONTH;
    cp->points[0].x = 5;
    do_plot(cp.get(), 1, 1, 12, 0, 1);
    EXPECT_EQ(only(texts, months), months);
}

TEST_F(RecordingTerminal, MonthTicsStartWithDecemberAtZero) {
    xticdef.kind = TIC_MONTH;
    do_plot(cp.get(), 1, 0, 13, 0, 1);
    auto got = only(texts, months);
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got.front(), "Dec");
    EXPECT_EQ(got.back(), "Jan");
}

TEST_F(RecordingTerminal, DayTicsWrapAtSunday) {
    yticdef.kind = TIC_DAY;
    const std::vector<std::string> days = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    do_plot(cp.get(), 1, 0, 1, -1, 7);
    // first = -1 -> day (-1 mod 7) = Sat, then Sun ... Sat, Sun.
    std::vector<std::string> want = {"Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    EXPECT_EQ(only(texts, days), want);
}

TEST_F(RecordingTerminal, LogAxisOverSixDecadesGetsMinorTicsAtTwoFiveEight) {
    is_log_y = true;
    base_log_y = 10;
    log_base_log_y = std::log(10.0);
    xtics = false;
    do_plot(cp.get(), 1, 0, 1, 0, 6);
    std::vector<std::string> majors, minors;
    for (auto &s : texts) (s.empty() ? minors : majors).push_back(s);
    EXPECT_EQ(majors,
              (std::vector<std::string>{"1", "10", "100", "1000", "10000", "100000", "1e+06"}));
    // 2, 5 and 8 times each of the six full decades; the seventh would lie above the axis.
    EXPECT_EQ(minors.size(), 18u);
}

}  // namespace

// A terminal row that logs every text with its position, justification and angle, and can be
// told whether it rotates and justifies text. Sizes differ per metric so that a swapped
// h_char / v_char or h_tic / v_tic shows.
namespace {

struct placed_text {
    unsigned x, y;
    std::string s;
    int justify, angle;
};
std::vector<placed_text> placed;
bool log_rotates = false, log_justifies = false;
int log_angle = 0, log_justify = 0;

void log_nop() {}
int log_scale(double, double) { return 0; }
void log_uu(unsigned, unsigned) {}
void log_i(int) {}
void log_text(unsigned x, unsigned y, const char *s) {
    placed.push_back({x, y, s, log_justify, log_angle});
}
int log_angle_fn(int a) {
    if (!log_rotates) return 0;
    log_angle = a;
    return 1;
}
int log_justify_fn(int m) {
    if (!log_justifies) return 0;
    log_justify = m;
    return 1;
}
void log_point(unsigned, unsigned, int) {}
void log_arrow(unsigned, unsigned, unsigned, unsigned, int) {}

class TextPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        saved_row = term_tbl[0];
        saved_term = term;
        saved_init = term_init;
        term_entry &t = term_tbl[0];
        t.xmax = 1000;
        t.ymax = 1000;
        t.v_char = 20;
        t.h_char = 10;
        t.v_tic = 6;
        t.h_tic = 8;
        t.init = t.reset = t.text = t.graphics = log_nop;
        t.scale = log_scale;
        t.move = t.vector = log_uu;
        t.linetype = log_i;
        t.put_text = log_text;
        t.text_angle = log_angle_fn;
        t.justify_text = log_justify_fn;
        t.point = log_point;
        t.arrow = log_arrow;
        term = 0;
        term_init = true;
        placed.clear();
        log_angle = log_justify = 0;
        log_rotates = log_justifies = false;
        autoscale_lx = autoscale_ly = false;
        cp = cp_alloc(1);
        cp->count = 1;
        cp->points[0] = {in_range, 5, 4, -1, 0, 0};
    }
    void TearDown() override {
        term_tbl[0] = saved_row;
        term = saved_term;
        term_init = saved_init;
        xlabel.clear();
        ylabel.clear();
        title.clear();
        timedate = false;
        first_label.reset();
        yformat = "%g";
        xticdef = tic_definition{};
        yticdef = tic_definition{};
        loff = roff = toff = boff = 0;
        is_log_y = false;
        base_log_y = log_base_log_y = 0;
        xtics = true;
        xformat = "%g";
        autoscale_lx = autoscale_ly = true;
    }
    const placed_text *find(const std::string &s) {
        for (auto &p : placed)
            if (p.s == s) return &p;
        return nullptr;
    }
    std::vector<std::string> texts_in_order(char first) {
        std::vector<std::string> r;
        for (auto &p : placed)
            if (!p.s.empty() && p.s[0] == first) r.push_back(p.s);
        return r;
    }
    term_entry saved_row{};
    int saved_term = 0;
    bool saved_init = false;
    std::unique_ptr<curve_plot> cp;
};

struct expected_at {
    const char *text;
    unsigned x, y;
};

struct placement_case {
    bool rotates, justifies;
    std::vector<expected_at> at;
};

// Page 1000 x 1000; x [0:10], y [0:8]; xleft = 10 h_char = 100 (y label), xright =
// 1000 - 2*10 - 8 = 972; top margin 3*20/2 = 30 (title), ytop = 969. ybot = 5*20/2 + 1 = 51
// when text rotates, 7*20/2 + 1 = 71 when not. xscale 87.2; yscale 918/8 or 898/8.
// Key at (972 - 8 - 50, 969 - 6 - 20) = (914, 943). Label "L" at (5,4), right-justified.
const placement_case placement_cases[] = {
    {true,
     true,
     {{"yl", 20, 510},
      {"xl", 536, 11},
      {"T", 536, 989},
      {"DATE", 0, 989},
      {"y8", 90, 969},
      {"10", 972, 31},
      {"c", 914, 943},
      {"L", 536, 510}}},
    {true,
     false,
     {{"yl", 20, 500},
      {"xl", 526, 11},
      {"T", 531, 989},
      {"DATE", 0, 989},
      {"y8", 70, 969},
      {"10", 962, 31},
      {"c", 904, 943},
      {"L", 526, 510}}},
    {false,
     true,
     {{"yl", 0, 989},
      {"xl", 536, 31},
      {"T", 536, 989},
      {"DATE", 0, 11},
      {"y8", 90, 969},
      {"10", 972, 51},
      {"c", 914, 943},
      {"L", 536, 520}}},
    {false,
     false,
     {{"yl", 0, 989},
      {"xl", 526, 31},
      {"T", 531, 989},
      {"DATE", 0, 11},
      {"y8", 70, 969},
      {"10", 962, 51},
      {"c", 904, 943},
      {"L", 526, 520}}},
};

TEST_F(TextPlacement, TitlesLabelsTicsKeyAndDateFollowTheTerminalsAbilities) {
    for (const auto &c : placement_cases) {
        SCOPED_TRACE(std::string("rotates ") + (c.rotates ? "yes" : "no") + ", justifies " +
                     (c.justifies ? "yes" : "no"));
        log_rotates = c.rotates;
        log_justifies = c.justifies;
        placed.clear();
        xlabel = "xl";
        ylabel = "yl";
        title = "T";
        timedate = true;
        yformat = "y%g";
        key = -1;
        first_label = std::make_unique<user_label>();
        first_label->x = 5;
        first_label->y = 4;
        first_label->justification = 2;
        first_label->text = "L";
        cp->title = "c";
        do_plot(cp.get(), 1, 0, 10, 0, 8);
        for (const auto &e : c.at) {
            const std::string s = std::string(e.text) == "DATE" ? date_stamp_text() : e.text;
            const placed_text *p = find(s);
            ASSERT_NE(p, nullptr) << s;
            EXPECT_EQ(p->x, e.x) << s;
            EXPECT_EQ(p->y, e.y) << s;
            EXPECT_EQ(p->angle, s == "yl" && c.rotates ? 1 : 0) << s;
            if (c.justifies) {
                const int want = s == "yl"                            ? (c.rotates ? 1 : 0)
                                 : s == "xl" || s == "T" || s == "10" ? 1
                                 : s == "y8" || s == "c" || s == "L"  ? 2
                                                                      : 0;
                EXPECT_EQ(p->justify, want) << s;
            }
        }
    }
}

// On a terminal that cannot justify, a title that fits the 1000-unit picture is written whole:
// one that would run off the right edge ends on it. A key entry is written where it starts
// within the picture, even left of the plot area (xleft 80, no y label), and not when it
// would start left of the picture. The title is centred on (80 + 972) / 2 = 526, the key ends at
// 914 as above.
TEST_F(TextPlacement, TextsThatFitThePictureAreWrittenWhole) {
    struct text_case {
        int title_chars, key_chars;
        unsigned title_x, key_x;
    };
    const text_case cases[] = {
        {98, 85, 1000 - 980, 914 - 850},  // the title would end at 1016
        {90, 95, 526 - 450, 0},           // no key: it would start at -36
    };
    log_rotates = true;
    log_justifies = false;
    for (const auto &c : cases) {
        placed.clear();
        title = std::string(static_cast<size_t>(c.title_chars), 'T');
        cp->title = std::string(static_cast<size_t>(c.key_chars), 'k');
        key = -1;
        do_plot(cp.get(), 1, 0, 10, 0, 8);
        const placed_text *t = find(title), *k = find(*cp->title);
        ASSERT_NE(t, nullptr) << c.title_chars;
        EXPECT_EQ(t->x, c.title_x);
        if (c.key_chars * 10 > 914) {
            EXPECT_EQ(k, nullptr);
        } else {
            ASSERT_NE(k, nullptr) << c.key_chars;
            EXPECT_EQ(k->x, c.key_x);
        }
    }
}

// Widths count characters: on a terminal that cannot justify, UTF-8 texts are centred and
// right-aligned by their characters, not their bytes. Geometry of the second case above:
// the title "Tä°" (3 characters, 5 bytes) at 536 - 30/2, the key "äöüß" (4, 8 bytes) at
// 914 - 40, the right-justified label "€L" (2, 4 bytes) at 536 - 20.
TEST_F(TextPlacement, Utf8TextsAreMeasuredInCharacters) {
    log_rotates = true;
    log_justifies = false;
    placed.clear();
    xlabel = "xl";
    ylabel = "yl";
    title = "T\xc3\xa4\xc2\xb0";
    timedate = false;
    yformat = "y%g";
    key = -1;
    first_label = std::make_unique<user_label>();
    first_label->x = 5;
    first_label->y = 4;
    first_label->justification = 2;
    first_label->text = "\xe2\x82\xac"
                        "L";
    cp->title = "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f";
    do_plot(cp.get(), 1, 0, 10, 0, 8);
    const struct {
        std::string text;
        long long x, y;
    } at[] = {{title, 521, 989}, {*cp->title, 874, 943}, {first_label->text, 516, 510}};
    for (const auto &e : at) {
        const placed_text *p = find(e.text);
        ASSERT_NE(p, nullptr) << e.text;
        EXPECT_EQ(p->x, e.x) << e.text;
        EXPECT_EQ(p->y, e.y) << e.text;
    }
}

// A reversed x range: offsets widen the numerically outer ends, the scale is negative and
// computed tics run from the smaller end. Range 10..-10 with loff 1, roff 2 becomes 12..-11;
// span 23 -> l = 1.36, n = 1, v = 2.3 -> step 5; fixed, so not extended.
TEST_F(TextPlacement, ReversedRangeWidensOuterEndsAndTicsRunFromTheSmallerEnd) {
    loff = 1;
    roff = 2;
    xformat = "x%g";
    do_plot(cp.get(), 1, 10, -10, 0, 8);
    xformat = "%g";
    EXPECT_EQ(x_max, -11);
    EXPECT_EQ(x_min, 12);
    EXPECT_LT(xscale, 0);
    EXPECT_EQ(texts_in_order('x'), (std::vector<std::string>{"x-10", "x-5", "x0", "x5", "x10"}));
    // x = 0 maps to trunc((0 - 12) * (872 / -23) + 80 + 0.5); no y label, so xleft is 80.
    const placed_text *zero = find("x0");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->x, static_cast<unsigned>((0 - 12) * (892.0 / -23) + 80.5) - 10);
}

// Autoscaled ranges grow to whole tic steps in either direction; fixed ones stay.
TEST_F(TextPlacement, AutoscaledRangeExtendsToWholeSteps) {
    struct {
        double lo, hi, want_lo, want_hi;
        bool autoscale;
    } cases[] = {
        {-0.99, 0.99, -1, 1, true},    // span 1.98 -> v <= 2 -> step 0.2
        {0.99, -0.99, 1, -1, true},    // reversed: ceil at the first end, floor at the second
        {0.25, 1.75, 0.2, 1.8, true},  // span 1.5 -> 0.2: floor(1.25), ceil(8.75)
        {-0.99, 0.99, -0.99, 0.99, false},
    };
    for (const auto &c : cases) {
        autoscale_ly = c.autoscale;
        do_plot(cp.get(), 1, 0, 10, c.lo, c.hi);
        EXPECT_NEAR(y_min, c.want_lo, 1e-12) << c.lo << ":" << c.hi;
        EXPECT_NEAR(y_max, c.want_hi, 1e-12) << c.lo << ":" << c.hi;
    }
}

TEST_F(TextPlacement, EmptyRangeAfterOffsetsFails) {
    EXPECT_THROW(do_plot(cp.get(), 1, 1, 1 + 1e-12, 0, 8), command_abort);
    EXPECT_THROW(do_plot(cp.get(), 1, 0, 10, 3, 3), command_abort);
    // Offsets that close the range exactly: [0:2] with loff -1, roff -1.
    loff = roff = -1;
    EXPECT_THROW(do_plot(cp.get(), 1, 0, 2, 0, 8), command_abort);
}

// A series tic at 1e-17 with step 0.5 is snapped to zero before it is labelled.
TEST_F(TextPlacement, TicNearZeroIsLabelledZero) {
    yticdef.kind = TIC_SERIES;
    yticdef.start = 1e-17;
    yticdef.increment = 0.5;
    yticdef.end = SCALE_LIMIT;
    yformat = "y%g";
    do_plot(cp.get(), 1, 0, 10, 0, 1);
    EXPECT_EQ(texts_in_order('y'), (std::vector<std::string>{"y0", "y0.5", "y1"}));
}

// User marks: step (y_max - y_min)/10 = 1 on [1:11]; a mark within step*0.01 beyond an end is
// still drawn, one further out is not.
TEST_F(TextPlacement, UserMarkJustOutsideTheRangeIsDrawn) {
    yticdef.kind = TIC_USER;
    const double positions[] = {0.98, 0.995, 6, 11.005, 11.02};
    std::unique_ptr<tic_mark> *tail = &yticdef.first_mark;
    for (double p : positions) {
        *tail = std::make_unique<tic_mark>();
        (*tail)->position = p;
        tail = &(*tail)->next;
    }
    yformat = "y%g";
    do_plot(cp.get(), 1, 0, 10, 1, 11);
    EXPECT_EQ(texts_in_order('y'), (std::vector<std::string>{"y0.995", "y6", "y11.005"}));
}

// Minor tics of a one-decade step: 2..9 below a span of 5 decades; 10, 15, ... below the base
// from a span of 10 (base 100 here: 18 per decade). [0.1:10.09] in base 100 has span
// 10.09 + 0.01 - 0 and majors 1..10 (0 lies below lo = 0.09); minors from t = 0 to 9.
TEST_F(TextPlacement, LogMinorTicsFollowTheSpan) {
    struct {
        double lo, hi, base;
        size_t majors, minors;
    } cases[] = {
        {0, 2, 10, 3, 16},
        {0.1, 10.09, 100, 10, 180},
    };
    for (const auto &c : cases) {
        is_log_y = true;
        base_log_y = c.base;
        log_base_log_y = std::log(c.base);
        xtics = false;
        placed.clear();
        do_plot(cp.get(), 1, 0, 10, c.lo, c.hi);
        size_t majors = 0, minors = 0;
        for (auto &p : placed) (p.s.empty() ? minors : majors)++;
        EXPECT_EQ(majors, c.majors) << c.base;
        EXPECT_EQ(minors, c.minors) << c.base;
    }
    is_log_y = false;
    base_log_y = log_base_log_y = 0;
    xtics = true;
}

}  // namespace
