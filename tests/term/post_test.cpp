// The PostScript and pslatex drivers, called directly on a temporary output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "driver_fixture.h"
#include "term/post.h"
#include "term/term.h"

namespace {

// These index term_tbl, both when use_row stores one in term and when a test reads a row's fields,
// so they have to follow the table's order.
constexpr int PS_ROW = 22, PSLATEX_ROW = 23;

// The tests call the driver functions themselves, in the order a plot needs: options, init,
// graphics, drawing calls, text, and at the end reset. output() hands over what was written since
// it was last called, so a call whose result is dropped clears the way for the next check. The
// options, term, xsize and ysize outlive a test, which is why prepare and finish put them back.
class PostTest : public DriverTest {
protected:
    PostTest() : DriverTest({{PS_ROW, "postscript"}, {PSLATEX_ROW, "pslatex"}}) {}
    void prepare() override {
        xsize = ysize = 1.0f;
        // Every test starts from the documented defaults; "default" alone keeps solid lines.
        use_row(PSLATEX_ROW);
        options("default");
        // The PostScript row comes last so that term stays on it; a test that does not call
        // use_row runs against this driver.
        use_row(PS_ROW);
        options("default dashed");
        output();  // discard
    }
    void finish() override { xsize = ysize = 1.0f; }
    void use_row(int r) { term = r; }
    // Splits what output() returns, and so uses it up. A closing newline adds no empty last entry,
    // while an empty line in the middle is kept, so a position in the result is the line number
    // counted from 0.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::string s = output(), cur;
        for (char c : s) {
            if (c == '\n') {
                out.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) out.push_back(cur);
        return out;
    }
    // Starts a page and drops what the header and page start wrote.
    void start_page() {
        PS_init();
        PS_graphics();
        output();
    }
};

TEST_F(PostTest, OptionTextsAreCanonicalAndAcceptedAgain) {
    // Both character sizes follow from the font size: v_char is ten times the size and h_char six
    // tenths of that, so 14 gives 140 and 84. A size is cut to a whole number, 9.7 giving 90 and
    // 54, and 0 or -4 falls back to 14.
    struct Case {
        const char *input, *options;
        unsigned v_char, h_char;
    } cases[] = {
        {"", "landscape monochrome dashed \"Helvetica\" 14", 140, 84},
        {"portrait", "portrait monochrome dashed \"Helvetica\" 14", 140, 84},
        {"e c s", "eps color solid \"Helvetica\" 14", 140, 84},
        {"epsf 'Times-Roman' 10", "eps monochrome dashed \"Times-Roman\" 10", 100, 60},
        {"landscape color \"Courier\" 9.7", "landscape color dashed \"Courier\" 9", 90, 54},
        {"solid 0", "landscape monochrome solid \"Helvetica\" 14", 140, 84},
        {"-4", "landscape monochrome dashed \"Helvetica\" 14", 140, 84},
        {"12 ; foo", "landscape monochrome dashed \"Helvetica\" 12", 120, 72},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        options("default dashed");
        EXPECT_EQ(options(c.input), c.options);
        EXPECT_EQ(term_tbl[PS_ROW].v_char, c.v_char);
        EXPECT_EQ(term_tbl[PS_ROW].h_char, c.h_char);
        // What save writes back must give the same settings.
        std::string saved = term_options;
        // Back to the defaults first, or a saved text that the parser skipped would still seem to
        // give the right settings.
        options("default dashed");
        EXPECT_EQ(options(saved), saved);
        EXPECT_EQ(term_tbl[PS_ROW].v_char, c.v_char);
    }
}

// Each word from its shortest accepted form to its full form; one letter more, or another
// case, is not the word (for postscript it is then read as the font size expression).
TEST_F(PostTest, EveryOptionWordAndItsAbbreviations) {
    // The text in "before" puts another setting in force, so that the word under test has
    // something to change. It also shows what default leaves alone: a lone "d" after solid keeps
    // the solid lines.
    struct Case {
        const char *before, *input, *options;
    } cases[] = {
        {"", "p", "portrait monochrome dashed \"Helvetica\" 14"},
        {"", "portr", "portrait monochrome dashed \"Helvetica\" 14"},
        {"", "portrait", "portrait monochrome dashed \"Helvetica\" 14"},
        {"portrait", "l", "landscape monochrome dashed \"Helvetica\" 14"},
        {"eps", "landscape", "landscape monochrome dashed \"Helvetica\" 14"},
        {"", "e", "eps monochrome dashed \"Helvetica\" 14"},
        {"", "eps", "eps monochrome dashed \"Helvetica\" 14"},
        {"", "epsf", "eps monochrome dashed \"Helvetica\" 14"},
        {"eps color solid 'Courier' 20", "d", "landscape monochrome solid \"Helvetica\" 14"},
        {"eps color 'Courier' 20", "default", "landscape monochrome dashed \"Helvetica\" 14"},
        {"color", "m", "landscape monochrome dashed \"Helvetica\" 14"},
        {"color", "monochrome", "landscape monochrome dashed \"Helvetica\" 14"},
        {"", "c", "landscape color dashed \"Helvetica\" 14"},
        {"", "color", "landscape color dashed \"Helvetica\" 14"},
        {"", "s", "landscape monochrome solid \"Helvetica\" 14"},
        {"", "solid", "landscape monochrome solid \"Helvetica\" 14"},
        // After a mode (or a colour word) "d" can only be dashed.
        {"solid", "p d", "portrait monochrome dashed \"Helvetica\" 14"},
        {"solid", "d m dash", "landscape monochrome dashed \"Helvetica\" 14"},
        {"solid", "c dashed", "landscape color dashed \"Helvetica\" 14"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        options("default dashed");
        options(c.before);
        EXPECT_EQ(options(c.input), c.options);
        EXPECT_EQ(c_token, num_tokens);
    }
    // "p dashes" starts with a good word, and still portrait is not taken over: a command that
    // fails leaves the settings as they were.
    for (const char *bad : {"portraits", "landscapes", "epsfx", "defaults", "colors", "colour",
                            "monochromes", "solids", "Portrait", "EPS", "p dashes"}) {
        SCOPED_TRACE(bad);
        options("default dashed");
        scan(bad);
        EXPECT_THROW(PS_options(), command_abort);
        EXPECT_EQ(term_options, "landscape monochrome dashed \"Helvetica\" 14");
    }

    use_row(PSLATEX_ROW);
    // The pslatex words have a fixed order, default, then colour, then rotation, and each may be
    // left out. A word that does not fit raises no error: c_token stays on it, so "n c" stops at 1
    // and "colors" at 0.
    struct Latex {
        const char *before, *input, *options;
        int stop;  // the token the parsing stopped at
    } latex[] = {
        {"color norotate", "d", "monochrome rotate", 1},
        {"color norotate", "defau", "monochrome rotate", 1},
        {"", "c", "color rotate", 1},
        {"", "colo", "color rotate", 1},
        {"color", "m", "monochrome rotate", 1},
        {"color", "monoch", "monochrome rotate", 1},
        {"norotate", "r", "monochrome rotate", 1},
        {"norotate", "rotate", "monochrome rotate", 1},
        {"", "n", "monochrome norotate", 1},
        {"", "norot", "monochrome norotate", 1},
        // Unknown words, other cases and words out of order are left unread.
        {"", "colors", "monochrome rotate", 0},
        {"", "Color", "monochrome rotate", 0},
        {"", "norotated", "monochrome rotate", 0},
        {"", "n c", "monochrome norotate", 1},
        {"", "r m", "monochrome rotate", 1},
    };
    for (const Latex &c : latex) {
        SCOPED_TRACE(c.input);
        options("default");
        options(c.before);
        EXPECT_EQ(options(c.input), c.options);
        EXPECT_EQ(c_token, c.stop);
    }
}

TEST_F(PostTest, FontNameIsCutAtFiftyCharacters) {
    // The ends differ from the digits between them, so a cut one place too early or too late
    // shows. With XYZ added the name has 53 characters.
    const std::string fifty = "A234567890123456789012345678901234567890123456789B";
    ASSERT_EQ(fifty.size(), 50u);
    EXPECT_EQ(options("'" + fifty + "XYZ' 12"), "landscape monochrome dashed \"" + fifty + "\" 12");
    PS_init();
    std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[2], "%%DocumentFonts: " + fifty);
}

TEST_F(PostTest, DefaultKeepsSolidAndStopsAtUnknownWords) {
    options("portrait color solid 'Times-Bold' 20");
    EXPECT_EQ(options("default"), "landscape monochrome solid \"Helvetica\" 14");
    EXPECT_EQ(term_tbl[PS_ROW].v_char, 140u);
    EXPECT_EQ(term_tbl[PS_ROW].h_char, 84u);
    scan("color ; portrait");
    PS_options();
    EXPECT_EQ(c_token, 1);  // the ";" is left for the caller
}

TEST_F(PostTest, RefusedFontNameOrSizeChangesNothing) {
    options("portrait color 'Times-Roman' 10");
    const std::string before = term_options;
    // The font name is written as a PostScript name after a slash, where a blank, parenthesis,
    // brace or slash would end it and the rest would be read as code. An empty name and one with a
    // backslash are turned down too. Some entries start with a good word, such as landscape, which
    // must not survive the failure.
    for (const char *bad : {"landscape 'Helv) show'", "'Helvetica findfont'", "'}' ", "''",
                            "monochrome 'a/b'", "'\\\\x'", "landscape 100000"}) {
        SCOPED_TRACE(bad);
        scan(bad);
        EXPECT_THROW(PS_options(), command_abort);
        EXPECT_EQ(term_options, before);
        EXPECT_EQ(term_tbl[PS_ROW].v_char, 100u);
    }
}

TEST_F(PostTest, HeaderFollowsModeAndFontSize) {
    // In landscape the picture lies on its side, so the box takes its width from ysize and its
    // height from xsize: with 2 and 0.5 that is 504 x 0.5 + 50 = 302 by 720 x 2 + 50 = 1490.
    // vshift is a third of v_char, cut to a whole number: 140 / 3 gives 46, 110 / 3 gives 36, 100
    // / 3 gives 33.
    struct Case {
        const char *opts;
        float xs, ys;
        const char *first, *box;
        bool pages;
        const char *vshift;
    } cases[] = {
        {"landscape", 1, 1, "%!PS-Adobe-2.0", "%%BoundingBox: 50 50 554 770", true,
         "/vshift -46 def"},
        {"portrait", 1, 1, "%!PS-Adobe-2.0", "%%BoundingBox: 50 50 770 554", true,
         "/vshift -46 def"},
        {"eps", 1, 1, "%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 48 48 412 304", false,
         "/vshift -46 def"},
        {"eps 10", 1, 1, "%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 48 48 412 304", false,
         "/vshift -33 def"},
        // 720 * 0.5 * 0.6 + 50.5 = 266.5 and 504 * 0.5 * 0.3 + 50.5 = 126.1
        {"eps", 0.6f, 0.3f, "%!PS-Adobe-2.0 EPSF-2.0", "%%BoundingBox: 48 48 268 128", false,
         "/vshift -46 def"},
        {"landscape 11", 2, 0.5f, "%!PS-Adobe-2.0", "%%BoundingBox: 50 50 302 1490", true,
         "/vshift -36 def"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opts);
        options("default dashed");
        options(c.opts);
        xsize = c.xs;
        ysize = c.ys;
        PS_init();
        std::vector<std::string> l = lines();
        ASSERT_GE(l.size(), 20u);
        // A running index is needed because the EPS header has no %%Pages line, which moves the
        // lines after it up by one.
        size_t i = 0;
        EXPECT_EQ(l[i++], c.first);
        EXPECT_EQ(l[i++], "%%Creator: trelvix");
        EXPECT_EQ(l[i++], "%%DocumentFonts: Helvetica");
        EXPECT_EQ(l[i++], c.box);
        if (c.pages) { EXPECT_EQ(l[i++], "%%Pages: (atend)"); }
        EXPECT_EQ(l[i++], "%%EndComments");
        EXPECT_EQ(l[i++], "/tvxdict 40 dict def");
        EXPECT_EQ(l[i++], "tvxdict begin");
        EXPECT_EQ(l[i++], "/Color false def");
        EXPECT_EQ(l[i++], "/Solid false def");
        EXPECT_EQ(l[i++], "/tvxlinewidth 5.000 def");
        EXPECT_EQ(l[i++], c.vshift);
        EXPECT_EQ(l[i++], "/dl {10 mul} def");
        EXPECT_EQ(l[i++], "/hpt 31.5 def");
        EXPECT_EQ(l[i++], "/vpt 31.5 def");
        EXPECT_EQ(l[i], "/M {moveto} bind def");
        EXPECT_EQ(l[i + 52], "/ISOfont { findfont dup length dict begin");
        EXPECT_EQ(l.size(), i + 57 + 2);
        EXPECT_EQ(l[l.size() - 2], "end");
        EXPECT_EQ(l.back(), "%%EndProlog");
    }
}

TEST_F(PostTest, PagesAndTrailer) {
    options("landscape color solid 'Times-Roman' 10");
    // In landscape the axes are turned by 90 degrees and then shifted by the picture's height,
    // 5040 x 0.5 = 2520 tenths of a point, to bring the picture back onto the page.
    ysize = 0.5f;
    PS_init();
    output();
    const std::vector<std::string> page = {
        "tvxdict begin",   "gsave",
        "50 50 translate", "0.100 0.100 scale",
        "90 rotate",       "0 -2520 translate",
        "0 setgray",       "/Times-Roman ISOfont 100 scalefont setfont",
        "newpath"};
    for (int p = 1; p <= 2; p++) {
        PS_graphics();
        std::vector<std::string> l = lines();
        ASSERT_EQ(l.size(), page.size() + 1);
        EXPECT_EQ(l[0], "%%Page: " + std::to_string(p) + " " + std::to_string(p));
        EXPECT_EQ(std::vector<std::string>(l.begin() + 1, l.end()), page);
        PS_text();
        EXPECT_EQ(output(), "stroke\ngrestore\nend\nshowpage\n");
    }
    // Set by hand so that the clearing done by PS_reset can be seen.
    term_init = true;
    PS_reset();
    EXPECT_EQ(output(), "%%Trailer\n%%Pages: 2\n");
    EXPECT_FALSE(term_init);
}

// The x label's baseline lies a sixth of the font size above the picture's bottom and its
// descenders reach a quarter below the baseline; the EPS box must hold them, unclipped.
TEST_F(PostTest, EpsBoxHoldsDescendersInsteadOfClippingThem) {
    // An EPS box grows on all four sides by the descenders plus half the line width, rounded up to
    // whole points. At 14 points that is 1.75 + 0.125, so 2: 50 becomes 48 and 410 becomes 412. At
    // 40 points it is 5 + 0.125, so 6: 44 and 416.
    struct Case {
        const char *options, *box;
    } cases[] = {
        // 14 points at half size: 7-point text, descenders 1.75 plus the half line width.
        {"eps", "%%BoundingBox: 48 48 412 304\n"},
        {"eps \"Helvetica\" 40", "%%BoundingBox: 44 44 416 308\n"},
        {"portrait", "%%BoundingBox: 50 50 770 554\n"},  // pages are not placed by their box
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        options(c.options);
        PS_init();
        std::string head = output();
        EXPECT_NE(head.find(c.box), std::string::npos) << head;
        PS_graphics();
        EXPECT_EQ(output().find("clip"), std::string::npos);
        PS_text();
        PS_reset();
        output();
    }
}

TEST_F(PostTest, PathUsesTheShorterFormOnlyWhereAllowed) {
    start_page();
    // The steps form one path, each going on from where the last one ended. The relative form is
    // taken if its text is strictly shorter: from 210,200 to 5000,205 "4790 5 V" beats "5000 205
    // L" by two characters. A step that stays in place may write nothing.
    struct Step {
        bool draw;
        unsigned x, y;
        const char *out;
    } steps[] = {
        {false, 100, 100, "100 100 M\n"},  // first element is always absolute
        {true, 110, 100, "10 0 V\n"},      // "110 100 L" is longer
        {true, 110, 100, ""},              // zero-length line
        {false, 110, 100, ""},             // already there
        {true, 210, 200, "210 200 L\n"},   // "100 100 V" is as long: absolute wins
        {true, 5000, 205, "4790 5 V\n"},
        {false, 5003, 210, "3 5 R\n"},
        {true, 0, 0, "0 0 L\n"},
        {false, 7, 0, "7 0 M\n"},  // "7 0 R" is as long
        {false, 0, 0, "0 0 M\n"},  // "-7 0 R" is longer
    };
    for (const Step &s : steps) {
        if (s.draw)
            PS_vector(s.x, s.y);
        else
            PS_move(s.x, s.y);
        EXPECT_EQ(output(), s.out) << s.x << "," << s.y;
    }
    // A line type, a text and a point each withdraw the relative form.
    PS_linetype(0);
    output();
    PS_move(0, 0);
    EXPECT_EQ(output(), "0 0 M\n");
    PS_put_text(0, 0, "x");
    output();
    PS_move(0, 0);
    EXPECT_EQ(output(), "0 0 M\n");
    PS_point(10, 10, 1);
    output();
    PS_move(0, 0);
    EXPECT_EQ(output(), "0 0 M\n");
}

TEST_F(PostTest, LongPolylineIsStrokedEveryFourHundredElements) {
    start_page();
    PS_move(0, 0);
    for (unsigned k = 1; k <= 799; k++) PS_vector(k % 2 ? 1000 : 0, k);
    std::vector<std::string> l = lines();
    // move + 399 vectors = 400 elements, then 400 more vectors.
    std::vector<size_t> strokes;
    for (size_t i = 0; i < l.size(); i++)
        if (l[i] == "currentpoint stroke M") strokes.push_back(i);
    // Entries 0 to 399 are the first 400 elements and 400 is the stroke; 401 to 800 are the next
    // 400 and 801 is the second stroke. "currentpoint stroke M" begins the new path where the old
    // one ended, so the curve has no gap.
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0], 400u);
    EXPECT_EQ(strokes[1], 801u);
    EXPECT_EQ(l.size(), 802u);
}

TEST_F(PostTest, LineTypesWrapAndRepeatsAreDropped) {
    start_page();
    // Types from 0 up repeat after nine, so 9 is 0 again and 17 is 8; those below -2 count as -2.
    // A repeat is judged after this folding, which is why the smallest int writes nothing when it
    // follows -3.
    struct Case {
        int type;
        const char *out;
    } cases[] = {
        {-2, "LTb\n"},         {-2, ""}, {-1, "LTa\n"}, {0, "LT0\n"},  {8, "LT8\n"},
        {9, "LT0\n"},          {9, ""},  {17, "LT8\n"}, {18, "LT0\n"}, {-3, "LTb\n"},
        {-2147483647 - 1, ""},
    };
    for (const Case &c : cases) {
        PS_linetype(c.type);
        EXPECT_EQ(output(), c.out) << c.type;
    }
    // The point procedures reset the dash pattern, so the same type is written again.
    PS_point(5, 5, 0);
    output();
    PS_linetype(-2);
    EXPECT_EQ(output(), "LTb\n");
}

TEST_F(PostTest, PointSymbolsWrap) {
    start_page();
    // From 0 up six symbols repeat: 13 leaves 1 on division by 6 and gives A, and so does the
    // largest int. Negative numbers give P.
    struct Case {
        int n;
        char sym;
    } cases[] = {{-1, 'P'}, {0, 'D'},  {1, 'A'},  {2, 'B'},  {3, 'C'},  {4, 'T'},         {5, 'S'},
                 {6, 'D'},  {13, 'A'}, {-2, 'P'}, {-7, 'P'}, {-8, 'P'}, {2147483647, 'A'}};
    for (const Case &c : cases) {
        PS_point(12, 34, c.n);
        EXPECT_EQ(output(), std::string("12 34 ") + c.sym + "\n") << c.n;
    }
}

TEST_F(PostTest, TextsAreEscapedJustifiedAndRotated) {
    start_page();
    PS_put_text(10, 20, "");
    EXPECT_EQ(output(), "");
    PS_justify_text(0);
    PS_put_text(10, 20, "a(b)c\\d");
    EXPECT_EQ(output(), "10 20 M\n(a\\(b\\)c\\\\d) Lshow\n");
    PS_justify_text(1);
    // The octal escapes are written with three digits, so the 2 after the newline's \012 stays a
    // character of its own.
    PS_put_text(10, 20, "\xc3\xa9 1\n2");  // UTF-8 e-acute and a newline
    EXPECT_EQ(output(), "10 20 M\n(\\351 1\\0122) Cshow\n");
    // The page font is Latin-1: each character Latin-1 holds is its byte (e-acute 0xE9,
    // degree 0xB0, sharp s 0xDF, y-diaeresis 0xFF), others and the C1 controls are "?", and
    // a byte that is no UTF-8 is taken as the Latin-1 byte it already is.
    struct latin1_case {
        const char *text, *written;
    } texts[] = {
        {"Temp\xc3\xa9rature \xc2\xb0"
         "C",
         "(Temp\\351rature \\260C) Lshow"},
        {"\xc3\x9f\xc3\xbf", "(\\337\\377) Lshow"},
        {"\xe2\x82\xac 5", "(? 5) Lshow"},  // the euro sign: U+20AC
        {"\xe6\x97\xa5\xf0\x9f\x98\x80", "(?"
                                         "?) Lshow"},  // three and four bytes
        {"\xc2\x85", "(?) Lshow"},                     // U+0085, a C1 control
        {"caf\xe9", "(caf\\351) Lshow"},               // already Latin-1
        {"\xc3(", "(\\303\\() Lshow"},                 // a cut sequence
    };
    PS_justify_text(0);
    for (const latin1_case &c : texts) {
        SCOPED_TRACE(c.text);
        PS_put_text(10, 20, c.text);
        EXPECT_EQ(output(), std::string("10 20 M\n") + c.written + "\n");
    }
    PS_justify_text(1);
    EXPECT_EQ(PS_justify_text(2), 1);
    EXPECT_EQ(PS_text_angle(1), 1);
    // A turned text moves the origin to its own position, rotates and shows the string at 0,0;
    // gsave and grestore keep the rest of the page upright.
    PS_put_text(30, 40, "%y");
    EXPECT_EQ(output(),
              "30 40 M\ncurrentpoint gsave translate 90 rotate 0 0 M\n(%y) Rshow\ngrestore\n");
    PS_text_angle(0);
    PS_justify_text(0);
}

TEST_F(PostTest, PslatexOptions) {
    use_row(PSLATEX_ROW);
    struct Case {
        const char *input, *options;
    } cases[] = {
        {"", "monochrome rotate"},
        {"color", "color rotate"},
        {"norotate", "monochrome norotate"},
        {"d c n", "color norotate"},
        {"monochrome rotate", "monochrome rotate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        options("default");
        EXPECT_EQ(options(c.input), c.options);
        options("default");
        EXPECT_EQ(options(c.options), c.options);
    }
}

TEST_F(PostTest, PslatexPictureWrapsThePostScriptPage) {
    use_row(PS_ROW);
    // The font name carries over to the pslatex page below. The mode, the colour and the size do
    // not: that page is portrait, without colour, and takes its size from its own row.
    options("eps color solid 'Times-Roman' 20");
    use_row(PSLATEX_ROW);
    options("norotate");
    PSLATEX_init();
    std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[0], "% TRELVIX: LaTeX picture with Postscript");
    EXPECT_EQ(l[1], "\\setlength{\\unitlength}{0.1bp}");
    EXPECT_EQ(l[2], "\\special{!");
    // The LaTeX wrapper takes the first three lines, so the header lines stand three places later
    // than in a plain PostScript file.
    EXPECT_EQ(l[3], "%!PS-Adobe-2.0");                // not EPS any more
    EXPECT_EQ(l[6], "%%BoundingBox: 50 50 770 554");  // portrait
    EXPECT_EQ(l[11], "/Color false def");
    EXPECT_EQ(l[14], "/vshift -33 def");  // the pslatex row's v_char 100
    EXPECT_EQ(l.back(), "}");

    // The full size is 3600 by 2160 units of 0.1bp, so the factors give 1800 and 4320.
    EXPECT_EQ(PSLATEX_scale(0.5, 2.0), 1);
    EXPECT_EQ(term_tbl[PSLATEX_ROW].xmax, 1800u);
    EXPECT_EQ(term_tbl[PSLATEX_ROW].ymax, 4320u);
    PSLATEX_graphics();
    // The closing translate, 500 units of 0.1 point each way, takes back the "50 50 translate"
    // before it: LaTeX places this picture, and a page margin would push the curves away from
    // their labels.
    EXPECT_EQ(output(), "\\begin{picture}(1800,4320)(0,0)\n\\special{\"\n%%Page: 1 1\n"
                        "tvxdict begin\ngsave\n50 50 translate\n0.100 0.100 scale\n0 setgray\n"
                        "/Times-Roman ISOfont 100 scalefont setfont\nnewpath\n"
                        "-500.000000 -500.000000 translate\n");
    // Labels are not written at once but held, with the justification and angle in force when they
    // were given, until PSLATEX_text has closed the PostScript part. They come out with the last
    // one first, and the empty text leaves no entry.
    PSLATEX_justify_text(0);
    PSLATEX_put_text(1, 2, "first");
    PSLATEX_put_text(1, 2, "");
    PSLATEX_justify_text(2);
    PSLATEX_put_text(3, 4, "$x^2$");
    EXPECT_EQ(PSLATEX_text_angle(1), 1);
    EXPECT_EQ(PSLATEX_justify_text(1), 1);
    PSLATEX_put_text(5, 6, "up");
    PSLATEX_text_angle(0);
    PSLATEX_justify_text(7);
    PSLATEX_put_text(7, 8, "odd");
    PS_move(10, 10);
    PS_vector(20, 10);
    output();
    PSLATEX_text();
    EXPECT_EQ(output(), "stroke\ngrestore\nend\nshowpage\n}\n"
                        "\\put(7,8){}\n"
                        "\\put(5,6){\\makebox(0,0)[b]{\\shortstack{up}}}\n"
                        "\\put(3,4){\\makebox(0,0)[r]{$x^2$}}\n"
                        "\\put(1,2){\\makebox(0,0)[l]{first}}\n"
                        "\\end{picture}\n");
    term_init = true;
    PSLATEX_reset();
    EXPECT_EQ(output(), "");
    EXPECT_FALSE(term_init);
}

TEST_F(PostTest, PslatexRotatedLabelAndColour) {
    use_row(PSLATEX_ROW);
    options("color rotate");
    PSLATEX_init();
    std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 12u);
    EXPECT_EQ(l[11], "/Color true def");
    PSLATEX_scale(1.0, 1.0);
    PSLATEX_graphics();
    output();
    PSLATEX_text_angle(1);
    for (int j = 0; j < 3; j++) {
        PSLATEX_justify_text(j);
        PSLATEX_put_text(9, 9, "t");
    }
    // Angle and justification change before the labels are written, and the output still shows the
    // turned forms: [lb], [b] and [lt] for 0, 1 and 2, in reverse order.
    PSLATEX_text_angle(0);
    PSLATEX_justify_text(0);
    PSLATEX_text();
    // The position is pushed twice: the first pair goes to the first translate, the second is
    // negated and moves the origin back after the turn, so the label turns about its own position.
    // The per cent signs hide the line ends from TeX, which would set them as blanks.
    const std::string pre = "%\n\\special{ps: gsave currentpoint currentpoint translate\n"
                            "270 rotate neg exch neg exch translate}%\n";
    const std::string post = "%\n\\special{ps: currentpoint grestore moveto}%\n";
    EXPECT_EQ(output(), "stroke\ngrestore\nend\nshowpage\n}\n"
                        "\\put(9,9){" +
                            pre + "\\makebox(0,0)[lt]{\\shortstack{t}}" + post +
                            "}\n"
                            "\\put(9,9){" +
                            pre + "\\makebox(0,0)[b]{\\shortstack{t}}" + post +
                            "}\n"
                            "\\put(9,9){" +
                            pre + "\\makebox(0,0)[lb]{\\shortstack{t}}" + post +
                            "}\n"
                            "\\end{picture}\n");
}

}  // namespace
