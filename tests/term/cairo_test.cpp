// The png, svg and pdf drivers, called directly: options, row sizes, the SVG they write and
// the pictures' life on the output. What PNG and PDF look like is checked by readers in
// tests/consumers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "core/settings.h"
#include "core/util.h"
#include "term/term.h"
#ifdef TRELVIX_HAVE_CAIRO
#include "term/cairo.h"
#endif

namespace {

// Indexes into term_tbl. They must follow the table: if a row is put in ahead of them, these
// numbers have to move with it, which the name checks are there to notice.
constexpr int PNG_ROW = 30, SVG_ROW = 31, PDF_ROW = 32;

#ifndef TRELVIX_HAVE_CAIRO

// A build without cairo keeps the three rows in the table, so that their names are still known,
// and refuses at init with a message on stderr. The exception alone would not tell that refusal
// from another, hence the captured text.
TEST(cairo_rows, are_listed_but_refuse_without_cairo) {
    DriverTest::row rows[] = {{PNG_ROW, "png"}, {SVG_ROW, "svg"}, {PDF_ROW, "pdf"}};
    // term is global and is changed for each row, so the value from before the loop is put back at
    // the end.
    int saved = term;
    for (const auto &r : rows) {
        ASSERT_STREQ(term_tbl[r.index].name, r.name);
        term = r.index;
        testing::internal::CaptureStderr();
        EXPECT_THROW(term_tbl[term].init(), command_abort);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("terminal type '") + r.name +
                           "' is not available in this build"),
                  std::string::npos)
            << err;
    }
    term = saved;
}

#else

// The text an empty option string gives for png and svg, whose sizes are in pixels. The pdf size
// is in inches, so its default is spelled out where it is needed.
const char *const DEFAULTS = "size 640,480 font \"DejaVu Sans\" 10";

// Holds the three rows at their defaults with size factors of 1 around each test. The rows, term
// and the factors are global, so what one test sets would otherwise reach the next. Helpers work
// on the row that term selects; a test sets term before it calls options() or refused(), while
// svg_picture() selects the svg row itself.
class CairoTest : public DriverTest {
protected:
    CairoTest() : DriverTest({{SVG_ROW, "svg"}, {PNG_ROW, "png"}, {PDF_ROW, "pdf"}}) {}
    void prepare() override {
        xsize = ysize = 1.0f;
        // The svg row comes last, so term is left on it when a test starts.
        for (int r : {PNG_ROW, PDF_ROW, SVG_ROW}) {
            term = r;
            options("");
            term_tbl[r].init();
        }
        // Reads away whatever the inits wrote, as the other driver tests do with their headers.
        output();
    }
    void finish() override {
        for (int r : {PNG_ROW, PDF_ROW, SVG_ROW}) {
            // Both calls below depend on term: the options are parsed for the selected row, so it
            // has to match the row being reset.
            term = r;
            term_tbl[r].reset();
            options("");
        }
        xsize = ysize = 1.0f;
    }
    // Runs a failing option text; returns what it reported.
    std::string refused(const std::string &text) {
        // The row's options function is called directly after the scan, so that its exception can
        // be caught here. Capturing starts after the scan, which keeps the returned text to what
        // the options function itself reports.
        scan(text);
        testing::internal::CaptureStderr();
        bool threw = false;
        try {
            term_tbl[term].options();
        } catch (const command_abort &) {
            // Only command_abort counts as a refusal; another exception type passes through and
            // fails the test.
            threw = true;
        }
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(threw) << text;
        return err;
    }
    // One SVG picture drawn by f; returns the document.
    template <class F> std::string svg_picture(F f) {
        // The factors are set back to 1 first, so that coordinates in the tests can be worked out
        // from the plain picture size. The document is complete after SVG_text(), and is read from
        // byte 0 because each picture replaces the last one.
        term = SVG_ROW;
        SVG_scale(1, 1);
        SVG_graphics();
        f();
        SVG_text();
        std::fflush(file);
        std::rewind(file);
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) s.append(buf, n);
        // A stream open for both reading and writing needs a positioning call between the two;
        // this one also puts the position back at the end.
        std::fseek(file, 0, SEEK_END);
        return s;
    }
};

size_t count(const std::string &s, const std::string &what) {
    // The search resumes one character after each hit, so overlapping hits would count too. The
    // strings counted in these tests cannot overlap themselves.
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) n++;
    return n;
}

// Keywords may be shortened (s, f) and size and font may come in either order, but the text
// written back has size, font, then transparent. Sizes are expressions, cut to whole pixels for
// png: 99.9 gives 99 and 2*3 gives 6.
TEST_F(CairoTest, OptionTextsAreCanonicalAndLoadBackTheSame) {
    struct Case {
        int row;
        const char *input, *options;
    } cases[] = {
        {PNG_ROW, "", DEFAULTS},
        {PNG_ROW, "size 800,600", "size 800,600 font \"DejaVu Sans\" 10"},
        {PNG_ROW, "transparent s 100 , 50", "size 100,50 font \"DejaVu Sans\" 10 transparent"},
        {PNG_ROW, "font 'DejaVu Serif' 12.5", "size 640,480 font \"DejaVu Serif\" 12.5"},
        {PNG_ROW, "font \"DejaVu Sans Mono\" size 20,10",
         "size 20,10 font \"DejaVu Sans Mono\" 10"},
        {PNG_ROW, "size 99.9,2*3", "size 99,6 font \"DejaVu Sans\" 10"},
        // Non-positive font sizes are ignored.
        {PNG_ROW, "font 'Caf\xC3\xA9' -3", "size 640,480 font \"Caf\xC3\xA9\" 10"},
        {PNG_ROW, "font 'x' 0 transparent", "size 640,480 font \"x\" 10 transparent"},
        {SVG_ROW, "", DEFAULTS},
        {SVG_ROW, "f 'DejaVu Sans' 9 size 300,200", "size 300,200 font \"DejaVu Sans\" 9"},
        {PDF_ROW, "", "size 5,3.5 font \"DejaVu Sans\" 10"},
        {PDF_ROW, "size 8.5,11 font 'DejaVu Serif' 11",
         "size 8.5,11 font \"DejaVu Serif\" 11"},
        // Written with six digits; the value kept is the one written.
        {PDF_ROW, "size 1/3.0,2", "size 0.333333,2 font \"DejaVu Sans\" 10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        term = c.row;
        EXPECT_EQ(options(c.input), c.options);
        // The whole text has been taken; a parser that stopped early could still have written the
        // right options.
        EXPECT_EQ(c_token, num_tokens);
        // Noted before the defaults come back. Without that return to the defaults, a saved text
        // that was ignored on reading would go unnoticed. For 1/3.0 inches the comparison shows
        // that the size in force is the written 0.333333.
        unsigned xmax = term_tbl[c.row].xmax, v_char = term_tbl[c.row].v_char;
        // What save writes is read back into the same settings and sizes.
        EXPECT_EQ(options(""), c.row == PDF_ROW ? "size 5,3.5 font \"DejaVu Sans\" 10" : DEFAULTS);
        EXPECT_EQ(options(c.options), c.options);
        EXPECT_EQ(term_tbl[c.row].xmax, xmax);
        EXPECT_EQ(term_tbl[c.row].v_char, v_char);
    }
}

// Covers values out of range (1e30 must not slip through a conversion to an integer), missing or
// unknown words, a font name without quotes, and names that are not acceptable text. Messages are
// searched for as parts of the report, so a row may give just the beginning.
TEST_F(CairoTest, RefusedOptionsChangeNothing) {
    struct Case {
        int row;
        const char *input, *message;
    } cases[] = {
        {PNG_ROW, "size 0,10", "png size must be from 1 to 32767 pixels"},
        {PNG_ROW, "size 10,40000", "png size must be from 1 to 32767 pixels"},
        {PNG_ROW, "size 1e30,10", "png size must be from 1 to 32767 pixels"},
        {PNG_ROW, "size 10", "expecting [size <width>,<height>] [font \"<name>\" <size>] "
                             "[transparent]"},
        {PNG_ROW, "monochrome", "expecting [size"},
        {PNG_ROW, "size 10,10 bogus", "expecting [size"},
        {PNG_ROW, "font", "expecting [size"},
        {PNG_ROW, "font 12", "expecting [size"},
        {PNG_ROW, "font 'a\"b' 10", "font name must be UTF-8 text without quotes or backslashes"},
        {PNG_ROW, "font 'a\\b'", "font name must be UTF-8 text"},
        {PNG_ROW, "font '\xFF'", "font name must be UTF-8 text"},
        {PNG_ROW, "font ''", "font name must be UTF-8 text"},
        {PNG_ROW, "font 'x' 1001", "font size must be at most 1000 points"},
        {SVG_ROW, "transparent", "expecting [size <width>,<height>] [font \"<name>\" <size>]"},
        {SVG_ROW, "size -1,1", "svg size must be from 1 to 32767 pixels"},
        {PDF_ROW, "size 0,1", "pdf size must be above 0 and at most 200 inches"},
        {PDF_ROW, "size 201,1", "pdf size must be above 0 and at most 200 inches"},
        {PDF_ROW, "size 1,1 transparent", "expecting [size <width>,<height> in inches]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        term = c.row;
        // Settings that differ from the defaults, so that both a half-applied option and a fall
        // back to the defaults would show. In "size 10,10 bogus" a valid size is read before the
        // error, and it must not stay.
        const char *before = c.row == PDF_ROW ? "size 6,4 font \"DejaVu Serif\" 8"
                                              : "size 300,200 font \"DejaVu Serif\" 8";
        options(before);
        // A copy of the row, not a reference, so it keeps the old sizes whatever the refused
        // options do to the table.
        const term_entry saved = term_tbl[c.row];
        term_options = "left by another terminal";
        std::string err = refused(c.input);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // The text of the settings in force, whatever was there before.
        EXPECT_EQ(term_options, before);
        EXPECT_EQ(term_tbl[c.row].xmax, saved.xmax);
        EXPECT_EQ(term_tbl[c.row].v_char, saved.v_char);
        // A refusal leaves nothing behind that would stop the next option text from working.
        EXPECT_EQ(options(""), c.row == PDF_ROW ? "size 5,3.5 font \"DejaVu Sans\" 10" : DEFAULTS);
    }
}

// A device unit is a tenth of a picture unit, counted from the border's middle half a unit
// in: W pixels give 10 (W - 1) + 1 units. The font sets the character sizes.
TEST_F(CairoTest, RowSizesFollowSizeFactorsAndFont) {
    term = PNG_ROW;
    options("size 800,600");
    EXPECT_EQ(term_tbl[PNG_ROW].xmax, 7991u);
    EXPECT_EQ(term_tbl[PNG_ROW].ymax, 5991u);
    EXPECT_EQ(term_tbl[PNG_ROW].v_tic, 80u);
    // The factors multiply the size from the options: 800 x 0.5 is 400 pixels, so 10 x 399 + 1 =
    // 3991.
    EXPECT_EQ(PNG_scale(0.5, 0.25), 1);
    EXPECT_EQ(term_tbl[PNG_ROW].xmax, 3991u);  // 400 pixels
    EXPECT_EQ(term_tbl[PNG_ROW].ymax, 1491u);  // 150 pixels
    // 80000 x 60000 pixels: the limit of 32767 holds for the scaled picture too, not just for the
    // size in the options.
    EXPECT_THROW(PNG_scale(100, 100), command_abort);

    // DejaVu Sans: digits advance 0.636 em; a 10-point font is 13.3 pixels at 96 per inch,
    // and the picture's advances are whole pixels.
    options("font 'DejaVu Sans' 10");
    // 13.3 pixels x 0.636 is about 8.5 pixels, or 85 units. Rounded to whole pixels that is 80 or
    // 90, depending on the font rendering, so the test accepts both.
    const unsigned h10 = term_tbl[PNG_ROW].h_char, v10 = term_tbl[PNG_ROW].v_char;
    EXPECT_TRUE(h10 >= 80 && h10 <= 90 && h10 % 10 == 0) << h10;
    // The line height must exceed the font's own 13.3 pixels, yet stay below one and a half times
    // that.
    EXPECT_GT(v10, 133u);
    EXPECT_LT(v10, 200u);
    options("font 'DejaVu Sans' 20");
    // Rounding to whole pixels, 10 units each, happens separately for both fonts, so doubling is
    // exact just to about one pixel.
    EXPECT_NEAR(term_tbl[PNG_ROW].h_char, 2 * h10, 12);
    EXPECT_NEAR(term_tbl[PNG_ROW].v_char, 2 * v10, 12);

    // pdf counts tenths of a point: 5 x 3.5 inches are 360 x 252 points.
    term = PDF_ROW;
    options("");
    EXPECT_EQ(term_tbl[PDF_ROW].xmax, 3591u);
    EXPECT_EQ(term_tbl[PDF_ROW].ymax, 2511u);
    // The tolerance of 1 also shows that pdf advances are not rounded to whole points, which would
    // give 60 or 70.
    EXPECT_NEAR(term_tbl[PDF_ROW].h_char, 64, 1);  // 6.36 points
    EXPECT_EQ(PDF_scale(2, 1), 1);
    EXPECT_EQ(term_tbl[PDF_ROW].xmax, 7191u);
}

TEST_F(CairoTest, SvgPathsFollowTheColourLineTypes) {
    // Moves and vectors under one line type are gathered into a single path element, so a change
    // of type is what separates the paths here.
    const std::string doc = svg_picture([] {
        CAIRO_linetype(0);
        CAIRO_move(0, 0);
        CAIRO_vector(100, 0);
        CAIRO_vector(100, 50);
        CAIRO_linetype(1);
        CAIRO_move(10, 10);
        CAIRO_vector(20, 10);
        CAIRO_linetype(9);  // wraps to type 0
        CAIRO_move(10, 10);
        CAIRO_vector(20, 10);
        CAIRO_linetype(7);
        CAIRO_move(10, 10);
        CAIRO_vector(20, 10);
    });
    // 640 x 480: x = 0.5 + u / 10, y = 479.5 - v / 10.
    EXPECT_NE(doc.find("<path d=\"M0.5 479.5L10.5 479.5L10.5 474.5\" fill=\"none\" "
                       "stroke=\"#00ff00\" stroke-width=\"1.5\" stroke-linejoin=\"round\" "
                       "stroke-linecap=\"round\"/>"),
              std::string::npos)
        << doc;
    // Type 1: blue, dashes 4 and 2 units of twice the curve width.
    EXPECT_NE(doc.find("stroke=\"#0000ff\" stroke-width=\"1.5\" stroke-linejoin=\"round\" "
                       "stroke-linecap=\"butt\" stroke-dasharray=\"12 6\"/>"),
              std::string::npos);
    // One path from type 0 and one from type 9, which proves the wrap.
    EXPECT_EQ(count(doc, "stroke=\"#00ff00\""), 2u);
    // The green part 0.3 x 255 is 76.5, written as 4d, which is 77.
    EXPECT_NE(doc.find("stroke=\"#ff4d00\""), std::string::npos);  // type 7: 1 0.3 0
    EXPECT_EQ(count(doc, "<?xml"), 1u);
    EXPECT_EQ(doc.substr(doc.size() - 7), "</svg>\n");
    EXPECT_NE(doc.find("width=\"640\" height=\"480\" viewBox=\"0 0 640 480\""),
              std::string::npos);
}

TEST_F(CairoTest, SvgBorderIsCrispAndClosedFramesAreJoined) {
    // The frame ends where it began, so it is closed with Z instead of a last line; its first
    // corner is then joined like the others. The second move stays in the same path, as the line
    // type has not changed.
    const std::string doc = svg_picture([] {
        CAIRO_linetype(-2);
        CAIRO_move(0, 0);
        CAIRO_vector(6390, 0);
        CAIRO_vector(6390, 4790);
        CAIRO_vector(0, 4790);
        CAIRO_vector(0, 0);
        CAIRO_move(1234, 1234);  // 123.9, 356.1: onto the pixel centres 123.5, 356.5
        CAIRO_vector(1234, 1300);
        // The axis type is dashed and has butt caps: square or round ones would lengthen each dash
        // at both ends and narrow the gaps.
        CAIRO_linetype(-1);
        CAIRO_move(0, 2000);
        CAIRO_vector(6390, 2000);
    });
    EXPECT_NE(doc.find("d=\"M0.5 479.5L639.5 479.5L639.5 0.5L0.5 0.5ZM123.5 356.5L123.5 349.5\""
                       " fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" "
                       "stroke-linejoin=\"miter\" stroke-linecap=\"square\"/>"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("d=\"M0.5 279.5L639.5 279.5\" fill=\"none\" stroke=\"#000000\" "
                       "stroke-width=\"1\" stroke-linejoin=\"round\" stroke-linecap=\"butt\" "
                       "stroke-dasharray=\"1.5 3\"/>"),
              std::string::npos)
        << doc;
}

TEST_F(CairoTest, SvgTextsAreTextJustifiedRotatedAndEscaped) {
    const std::string doc = svg_picture([] {
        CAIRO_justify_text(0);
        CAIRO_put_text(1000, 2000, "a<b & \"c\"");
        CAIRO_justify_text(1);
        // The literal is split before the "e" because a hex escape takes every hex digit that
        // follows, and "e" is one.
        CAIRO_put_text(1000, 2000, "Gr\xC3\xB6\xC3\x9F" "e \xCE\xB1\xCE\xB2");
        CAIRO_justify_text(2);
        CAIRO_text_angle(1);
        // The byte FF, the lead byte C3 without its continuation and the control byte 01 each
        // become U+FFFD, since XML text can hold none of them; the tab becomes a space.
        CAIRO_put_text(1000, 2000, "bad \xFF\xC3 end\x01\tx");
        CAIRO_put_text(1000, 2000, "");
    });
    EXPECT_NE(doc.find(">a&lt;b &amp; &quot;c&quot;</text>"), std::string::npos) << doc;
    EXPECT_NE(doc.find(" text-anchor=\"middle\">Gr\xC3\xB6\xC3\x9F" "e \xCE\xB1\xCE\xB2</text>"),
              std::string::npos);
    EXPECT_NE(doc.find(" text-anchor=\"end\" transform=\"rotate(-90 100.5 279.5)\">bad "
                       "\xEF\xBF\xBD\xEF\xBF\xBD end\xEF\xBF\xBD x</text>"),
              std::string::npos)
        << doc;
    // Four calls but three elements: the empty text writes none. The position is 0.5 + 1000 / 10 =
    // 100.5.
    EXPECT_EQ(count(doc, "<text x=\"100.5\""), 3u);
    EXPECT_NE(doc.find("font-family=\"'DejaVu Sans', sans-serif\""), std::string::npos);
}

TEST_F(CairoTest, SvgPointSymbolsAreSolid) {
    const std::string doc = svg_picture([] {
        // A dashed type is chosen on purpose: the symbols take its blue colour but not its dashes.
        CAIRO_linetype(1);
        // The centre is (100.5, 379.5), so arms of 4 pixels run from 96.5 to 104.5 and from 375.5
        // to 383.5.
        CAIRO_point(1000, 1000, 7);  // plus, h = v = 4 pixels
        CAIRO_point(1000, 1000, -1);
        CAIRO_point(1000, 1000, 0);
    });
    EXPECT_NE(doc.find("<path d=\"M96.5 379.5L104.5 379.5M100.5 383.5L100.5 375.5\" "
                       "fill=\"none\" stroke=\"#0000ff\" stroke-width=\"1.5\" "
                       "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>"),
              std::string::npos)
        << doc;
    EXPECT_NE(doc.find("<path d=\"M96.5 379.5L100.5 383.5L104.5 379.5L100.5 375.5Z\""),
              std::string::npos);
    // The lone dot of symbol -1 is one circle; the other is a centre dot that belongs to one of
    // the drawn symbols.
    EXPECT_EQ(count(doc, "<circle cx=\"100.5\" cy=\"379.5\""), 2u);
    EXPECT_EQ(doc.find("dasharray"), std::string::npos);
}

// Each picture replaces the one before it; a text() between pictures (as an interrupt
// may call it) writes nothing.
TEST_F(CairoTest, EachPictureReplacesTheLast) {
    std::string first = svg_picture([] { CAIRO_put_text(10, 10, "first"); });
    SVG_text();
    std::string second = svg_picture([] { CAIRO_put_text(10, 10, "second"); });
    EXPECT_NE(first.find("first"), std::string::npos);
    EXPECT_EQ(second.find("first"), std::string::npos);
    EXPECT_NE(second.find("second"), std::string::npos);
    EXPECT_EQ(count(second, "<svg"), 1u);
    // "second" is one letter longer than "first". Any other difference would mean that something
    // of the first picture, or of the stray text() call, is left in the file.
    EXPECT_EQ(second.size(), first.size() + 1);

    term = PNG_ROW;
    PNG_scale(1, 1);
    for (int i = 0; i < 2; i++) {
        PNG_graphics();
        CAIRO_move(0, 0);
        CAIRO_vector(100, 100);
        PNG_text();
    }
    // Again an end of picture with none open; it must not add to the file or cut it.
    PNG_text();
    std::fflush(file);
    // The position after the last picture is taken as the length of the file, and the tail is
    // looked for from there.
    long size = std::ftell(file);
    std::rewind(file);
    unsigned char sig[8] = {};
    ASSERT_EQ(std::fread(sig, 1, 8, file), 8u);
    // The signature at byte 0 shows that the png also replaced the svg documents written earlier
    // in this test.
    EXPECT_EQ(std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8), 0);
    // A PNG ends with an IEND chunk that has no data, so the last eight bytes are its type and
    // checksum.
    std::fseek(file, size - 8, SEEK_SET);
    unsigned char tail[8] = {};
    ASSERT_EQ(std::fread(tail, 1, 8, file), 8u);
    EXPECT_EQ(std::memcmp(tail, "IEND\xae\x42\x60\x82", 8), 0);  // the one picture ends the file
    std::fseek(file, 0, SEEK_END);
    // The 640 x 480 picture compresses to far less than two of them would take.
    EXPECT_LT(size, 20000);
}

TEST_F(CairoTest, PngAndPdfRefuseATerminalScreen) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminal to stand for the screen";
    // The other side of the pair can be opened by name only after it has been granted and
    // unlocked.
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    FILE *screen = std::fopen(ptsname(master), "w");
    ASSERT_NE(screen, nullptr);
    FILE *saved = outfile;
    // The drivers look at outfile when they start, so pointing it at the terminal is enough to
    // stand for a session without 'set output'.
    outfile = screen;
    for (int r : {PNG_ROW, PDF_ROW}) {
        term = r;
        testing::internal::CaptureStderr();
        EXPECT_THROW(term_tbl[r].init(), command_abort) << term_tbl[r].name;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string(term_tbl[r].name) +
                           " output cannot go to a terminal screen; use 'set output' to name "
                           "a file"),
                  std::string::npos)
            << err;
    }
    // SVG is text, so it may go to a screen where the two binary formats may not.
    term = SVG_ROW;
    EXPECT_NO_THROW(SVG_init());
    // Restored before the terminal stream is closed, because finish() still resets the drivers and
    // outfile must not point to a closed stream by then.
    outfile = saved;
    std::fclose(screen);
    close(master);
}

#endif

}  // namespace
