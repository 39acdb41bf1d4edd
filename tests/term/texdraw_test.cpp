// The texdraw driver and the TeX text filter, called directly on a temporary output file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/util.h"
#include "driver_fixture.h"
#include "term/term.h"
#include "term/texdraw.h"
#include "term/texlabel.h"

namespace {

constexpr int TEXDRAW_ROW = 26;

class TexdrawTest : public DriverTest {
protected:
    TexdrawTest() : DriverTest({{TEXDRAW_ROW, "texdraw"}}) {}
    void prepare() override {
        TEXDRAW_init();
        TEXDRAW_justify_text(0);
        TEXDRAW_text_angle(0);
        TEXDRAW_graphics();
        output();
    }
};

TEST_F(TexdrawTest, InitAndHeaderWriteTheirLines) {
    // Fresh file: init comment, then the whole picture header.
    std::FILE *f = std::tmpfile();
    outfile = f;
    TEXDRAW_init();
    TEXDRAW_graphics();
    TEXDRAW_text();
    std::fflush(f);
    std::rewind(f);
    char buf[2048];
    std::string got(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
    outfile = file;
    EXPECT_EQ(
        got,
        "% TRELVIX: LaTeX using TEXDRAW macros\n"
        // \Diamond and \Box from latexsym's font where the document lacks the package
        "\\expandafter\\def\\expandafter\\tvxstub\\expandafter{\\csname "
        "not@base\\endcsname\\Diamond}%\n"
        "\\ifx\\Diamond\\tvxstub\\font\\tvxlasy=lasy10 \\def\\Diamond{\\hbox{\\tvxlasy\\char51}}"
        "\\def\\Box{\\hbox{\\tvxlasy\\char50}}\\fi\n"
        "\\begin{texdraw}\n\\normalsize\n\\ifx\\pathDEFINED\\relax\\else\\let\\pathDEFINED\\relax\n"
        " \\def\\QtGfr{\\ifx (\\TGre \\let\\YhetT\\cpath\\else\\let\\YhetT\\relax\\fi\\YhetT}\n"
        " \\def\\path (#1 #2){\\move (#1 #2)\\futurelet\\TGre\\QtGfr}\n"
        " \\def\\cpath (#1 #2){\\lvec (#1 #2)\\futurelet\\TGre\\QtGfr}\n"
        "\\fi\n\\drawdim pt\n\\setunitscale 0.24\n\\linewd 3\n\\textref h:L v:C\n"
        "\\end{texdraw}\n");
}

TEST_F(TexdrawTest, PathHoldsFivePointsPerLineAfterItsStart) {
    TEXDRAW_move(10, 20);
    for (unsigned i = 1; i <= 6; i++) TEXDRAW_vector(10 + i, 20 + 2 * i);
    EXPECT_EQ(output(), "\\path (10 20)(11 22)(12 24)(13 26)(14 28)(15 30)\n\\cpath (16 32)");
    TEXDRAW_text();
    EXPECT_EQ(output(), "\n\\end{texdraw}\n");
}

TEST_F(TexdrawTest, WidthWrittenOnlyWhenItChanges) {
    // -1 and 0 share width 3; 1 is 4, -2 is 4 as well, 5 wraps to 2 (width 6).
    struct step {
        int type;
        const char *want;
    } steps[] = {
        {-1, "\\path (0 0)(1 1)\n"},
        {1, "\\linewd 4\n\\path (0 0)(1 1)\n"},
        {-2, "\\path (0 0)(1 1)\n"},
        {5, "\\linewd 6\n\\path (0 0)(1 1)\n"},
        {0, "\\linewd 3\n\\path (0 0)(1 1)\n"},
    };
    for (const auto &s : steps) {
        TEXDRAW_linetype(s.type);
        TEXDRAW_move(0, 0);
        TEXDRAW_vector(1, 1);
        TEXDRAW_linetype(s.type);  // ends the path
        EXPECT_EQ(output(), s.want) << "line type " << s.type;
    }
}

TEST_F(TexdrawTest, PointsWrapAtTwelveAndCentreIsRemembered) {
    TEXDRAW_point(5, 6, 13);
    EXPECT_EQ(output(), "\\move (5 6)\n\\textref h:C v:C \\htext{$+$}\n");
    TEXDRAW_point(7, 8, -1);
    EXPECT_EQ(output(), "\\move (7 8)\n\\htext{$\\cdot$}\n");
    TEXDRAW_point(7, 8, 6);
    EXPECT_EQ(output(), "\\move (7 8)\n\\lcir r:9\n");
    TEXDRAW_point(7, 8, 11);
    EXPECT_EQ(output(), "\\move (7 8)\n\\fcir f:0 r:16\n");  // grey level 0: black
    // A centred text after a point needs no \textref; a new picture forgets it.
    TEXDRAW_justify_text(1);
    TEXDRAW_put_text(1, 2, "c");
    EXPECT_EQ(output(), "\\move (1 2)\\htext{c}\n");
    TEXDRAW_text();
    TEXDRAW_graphics();
    output();
    TEXDRAW_put_text(1, 2, "c");
    EXPECT_EQ(output(), "\\move (1 2)\\textref h:C v:C \\htext{c}\n");
}

TEST_F(TexdrawTest, TextJustifiesAndTurns) {
    EXPECT_EQ(TEXDRAW_justify_text(2), 1);
    EXPECT_EQ(TEXDRAW_text_angle(1), 1);
    TEXDRAW_put_text(3, 4, "up");
    EXPECT_EQ(output(), "\\move (3 4)\\textref h:R v:C \\vtext{up}\n");
    TEXDRAW_justify_text(0);
    TEXDRAW_text_angle(0);
    TEXDRAW_put_text(3, 4, "");
    EXPECT_EQ(output(), "\\move (3 4)\\textref h:L v:C \\htext{}\n");
    TEXDRAW_put_text(3, 4, nullptr);
    EXPECT_EQ(output(), "\\move (3 4)\\htext{}\n");
}

TEST_F(TexdrawTest, ArrowStaysOnTheLineAndAVectorAfterItBeginsANewPath) {
    TEXDRAW_move(0, 0);
    TEXDRAW_vector(5, 5);
    TEXDRAW_arrow(1, 2, 3, 4, 1);
    TEXDRAW_arrow(3, 4, 5, 6, 0);
    // Bare points after \lvec would be read by nothing: the path starts again at the pen.
    TEXDRAW_vector(7, 8);
    TEXDRAW_text();
    EXPECT_EQ(output(), "\\path (0 0)(5 5)\\move (1 2)\\avec (3 4)\\move (3 4)\\lvec (5 6)\n"
                        "\\path (5 6)(7 8)\n\\end{texdraw}\n");
}

TEST_F(TexdrawTest, ScaleSetsTheRowAndClamps) {
    EXPECT_EQ(TEXDRAW_scale(2.0, 2.0), 1);
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].xmax, 3000u);
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].ymax, 1800u);
    TEXDRAW_scale(0.7f, 0.5);  // single precision 0.7 is just below it
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].xmax, 1049u);
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].ymax, 450u);
    TEXDRAW_scale(1e-9, std::nan(""));
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].xmax, 1u);
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].ymax, 1u);
    TEXDRAW_scale(1e300, 1e12);
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].xmax, 1000000000u);
    EXPECT_EQ(term_tbl[TEXDRAW_ROW].ymax, 1000000000u);
    // Coordinates are written as passed, the largest included.
    TEXDRAW_put_text(4294967295u, 0, "x");
    EXPECT_EQ(output(), "\\move (4294967295 0)\\htext{x}\n");
}

TEST(TexSafeText, KeepsMarkupAndNeutralisesWhatBreaksTheArgument) {
    struct {
        const char *in, *want;
    } cases[] = {
        {"plain text 1.5", "plain text 1.5"},
        {"$\\alpha^2_{i}$ {\\em ok} \\% \\{", "$\\alpha^2_{i}$ {\\em ok} \\% \\{"},
        {"50% & #1", "50\\% \\& \\#1"},
        {"x_1 and a^b", "x\\_1 and a\\^{}b"},
        {"a}b", "a\\}b"},                     // stray closing brace
        {"\\textbf{open", "\\textbf{open}"},  // group closed at the end
        {"$x", "$x$"},                        // formula closed at the end
        {"{$x}", "{$x$}"},                    // formula closed before its group
        {"${a$}$", "${a\\$}$"},               // a dollar inside a group cannot close it
        {"$x^^M$", "$x^M$"},                  // no ^^ character notation
        // The other ways of writing a formula keep its sub- and superscripts.
        {"\\(x_1^2\\) y_2", "\\(x_1^2\\) y\\_2"},
        {"\\ensuremath{x_1^{2}} y_2", "\\ensuremath{x_1^{2}} y\\_2"},
        {"\\(x_1", "\\(x_1\\)"},  // closed at the end the way it was opened
        {"{\\(x}", "{\\(x\\)}"},
        {"\\(a$b\\)", "\\(a\\$b\\)"},  // a dollar cannot end it
        {"\\ensuremath{x_1", "\\ensuremath{x_1}"},
        {"\\ensuremath x_1", "\\ensuremath x\\_1"},  // no group, no formula
        {"end\\", "end"},                            // trailing backslash dropped
        {"a\nb\tc\x7f", "a b c "},
        {"caf\xc3\xa9 \xe4\xb8\x80", "caf\xc3\xa9 \xe4\xb8\x80"},
        {"bad \xff\xc3 \xe0\x80\x80 \xed\xa0\x80", "bad ?? ??? ???"},
        {"\\\xc3\xa9", "\xc3\xa9"},  // backslash before a non-ASCII byte dropped
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_EQ(tex_safe_text(c.in), c.want) << c.in;
    EXPECT_EQ(tex_safe_text(nullptr), "");
}

}  // namespace
