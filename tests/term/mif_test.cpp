// The MIF driver, called directly on a temporary output file; whole files (test pattern,
// plots with hostile texts) are read back by a small MIF reader.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/settings.h"
#include "core/util.h"
#include "driver_fixture.h"
#include "term/mif.h"
#include "term/term.h"

namespace fs = std::filesystem;

namespace {

// DriverTest receives this number together with the name "mif", so the two must describe the same
// entry of the terminal table.
constexpr int MIF_ROW = 18;

// MIF's statement syntax: "<Name values...>" nested, "# comment" to the line end outside
// strings, strings between ` and ' where a backslash starts one of \t \> \q \Q \\ or
// \xNN followed by a blank. Returns an empty text when the file is well formed.
std::string mif_problem(const std::string &s) {
    // The depth counts statements still open. It may never drop below zero and must be zero at the
    // end, and a string is accepted only while it is above zero.
    int depth = 0;
    size_t i = 0, n = s.size();
    if (s.rfind("<MIFFile 3.00>", 0) != 0) return "no MIFFile statement first";
    while (i < n) {
        unsigned char c = s[i];
        // The skip stops on the newline, which the shared increment below then passes. Comments
        // have to be skipped whole because the driver writes apostrophes into them ("after it's
        // imported"), which would otherwise count as stray quotes.
        if (c == '#') {
            while (i < n && s[i] != '\n') i++;
        } else if (c == '<') {
            size_t start = ++i;
            while (i < n && std::isalpha(static_cast<unsigned char>(s[i]))) i++;
            if (i == start) return "statement without a name at " + std::to_string(start);
            depth++;
            // The index already stands on the first character after the name, so the shared
            // increment must not run: in "<ID>" it would jump over the closing bracket and leave
            // the depth one too high.
            continue;
        } else if (c == '>') {
            if (--depth < 0) return "'>' without '<' at " + std::to_string(i);
        } else if (c == '`') {
            if (depth == 0) return "string outside a statement";
            // The inner loop leaves the index on the closing quote and the shared increment passes
            // it. A quote met by the outer loop therefore never closes a string: in `it's'` the
            // string ends after "it", the s passes as a letter and the second quote is stray.
            for (i++;; i++) {
                if (i >= n) return "unterminated string";
                unsigned char k = s[i];
                if (k == '\'') break;
                if (k < 32 || k >= 127) return "raw byte " + std::to_string(k) + " in a string";
                if (k == '`' || k == '>') return "unescaped quote or '>' in a string";
                if (k == '\\') {
                    if (i + 1 >= n) return "backslash at the end";
                    char e = s[++i];
                    if (e == 'x') {
                        // The index is on the x here. For \x41 and its blank, the digits are at
                        // i+1 and i+2 and the blank at i+3, so all three must exist before they
                        // are read; adding 3 then lands on the blank.
                        if (i + 3 >= n || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
                            !std::isxdigit(static_cast<unsigned char>(s[i + 2])) || s[i + 3] != ' ')
                            return "bad hex escape";
                        i += 3;
                    } else if (std::string("t>qQ\\").find(e) == std::string::npos) {
                        return std::string("unknown escape \\") + e;
                    }
                }
            }
        } else if (c == '\'') {
            return "stray quote at " + std::to_string(i);
        } else if (!(std::isspace(c) || std::isalnum(c) || c == '.' || c == '-')) {
            return "unexpected byte " + std::to_string(c) + " at " + std::to_string(i);
        }
        i++;
    }
    if (depth != 0) return "unbalanced statements, depth " + std::to_string(depth);
    // The end line is 17 bytes long with its newline. The size is tested first because the
    // unsigned subtraction would wrap on a shorter text.
    if (s.size() < 17 || s.compare(s.size() - 17, 17, "# End of MIFFile\n") != 0) return "no end";
    return "";
}

// The reader must refuse what would break the file, or the checks below prove nothing.
TEST(MifReader, RefusesBrokenFiles) {
    const std::string head = "<MIFFile 3.00>\n<Frame\n", tail = ">\n# End of MIFFile\n";
    // The frame is left open by head and closed by tail. This well-formed body passes between
    // them, so a refusal below is caused by the body alone.
    EXPECT_EQ(mif_problem(head + "\t<String `a\\q\\x41 '>\n" + tail), "");
    // The bodies break one rule each. "<Pen 0" leaves the depth at 1 at the end, while "<Pen 0>>"
    // closes the frame early, so that the bracket in tail takes the depth to -1.
    for (const char *body :
         {"<String `it's'>", "<String `a>b'>", "<String `open>", "<String `a\\z'>",
          "<String `\\x4'>", "<String `tab\there'>", "<Pen 0", "<Pen 0>>", "< 0>"}) {
        SCOPED_TRACE(body);
        EXPECT_NE(mif_problem(head + body + "\n" + tail), "");
    }
}

// Starts the tests inside an open frame, in colour polyline mode with line type 0, and with
// everything written so far already taken. Expected texts can then begin directly with the first
// object a test draws.
class MifTest : public DriverTest {
protected:
    MifTest() : DriverTest({{MIF_ROW, "mif"}}) {}
    void prepare() override {
        // The driver keeps its state between tests, and MIF_init writes nothing while it is still
        // initialised, so the reset has to come first for a new header to appear.
        MIF_reset();
        options("colour polyline");
        MIF_init();
        MIF_graphics();
        MIF_linetype(0);  // the pen type outlives frames
        output();         // header, frame header and the first attributes
        // The pen attributes go into one object only. This zero-length line uses them up and the
        // second move writes it out, so later objects of line type 0 carry a bare <GroupID 1>.
        MIF_move(0, 0);
        MIF_vector(0, 0);
        MIF_move(0, 0);
        output();
    }
    void finish() override {
        MIF_reset();
        // The scale and the init flag are globals that the test pattern changes; restoring them
        // here keeps one test from affecting the next.
        xsize = ysize = 1.0f;
        term_init = false;
    }
    void parse_options() override { MIF_options(); }
    // Clearing the count of bytes already taken makes output() start again at the header, which
    // mif_problem insists on.
    std::string whole() {
        taken = 0;
        return output();
    }
};

TEST_F(MifTest, OptionsInTheirOrderAndRefusals) {
    struct Case {
        const char *input, *options;
    } cases[] = {
        {"", "colour polyline"},
        {"m", "monochrome polyline"},
        {"monochrome v", "monochrome vectors"},
        {"m c", "colour polyline"},
        {"v p", "colour polyline"},
        {"c vectors", "colour vectors"},
        {"mono ; foo", "monochrome polyline"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        // Words not given keep their setting, so each case starts from the same one: "m" alone
        // gives monochrome and keeps polyline. Of two words for the same setting, as in "v p", the
        // last one counts.
        options("colour polyline");
        EXPECT_EQ(options(c.input), c.options);
        EXPECT_TRUE(END_OF_COMMAND());
        // The option text must itself be valid input that restores the same settings. It is copied
        // because the next call overwrites term_options.
        std::string saved = term_options;
        options("colour polyline");
        EXPECT_EQ(options(saved), saved);
    }
    // Words out of order, unknown words or other cases are refused as a whole.
    for (const char *bad : {"vectors colour", "m v x", "color", "Monochrome", "help v"}) {
        SCOPED_TRACE(bad);
        options("monochrome vectors");
        scan(bad);
        EXPECT_THROW(MIF_options(), command_abort);
        EXPECT_EQ(term_options, "monochrome vectors");
        // An empty option list rebuilds the text from the driver's settings, which shows that "m v
        // x" changed nothing even though its first two words are valid.
        EXPECT_EQ(options(""), "monochrome vectors");
    }
    for (const char *help : {"?", "h", "c p help"}) {
        testing::internal::CaptureStderr();
        options(help);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("Usage: set terminal mif [options]\n\toptions:\n", 0), 0u) << help;
    }
}

TEST_F(MifTest, ConnectedVectorsFormOnePolylineOfFourPointsALine) {
    // MIF measures y downwards from the top, in thousandths here: 9999 becomes 0.000, 8999 becomes
    // 1.000 and 0 becomes 9.999.
    MIF_move(1000, 9999);
    MIF_vector(2000, 8999);
    MIF_vector(3000, 7999);
    MIF_vector(4500, 0);
    EXPECT_EQ(output(), "");  // still collected
    MIF_move(0, 0);
    EXPECT_EQ(output(), "\t<PolyLine <GroupID 1>   \n\t\t<NumPoints 4> "
                        "\n\t\t<Point  1.000 0.000> <Point  2.000 1.000> <Point  3.000 2.000> "
                        "<Point  4.500 9.999> \n\t>\n");
    // With the starting point these make five points, one more than a line holds, so the last
    // wraps. The change of line type ends the polyline just as a move does.
    for (unsigned x = 1; x <= 4; ++x) MIF_vector(x * 1000, 0);
    MIF_linetype(3);
    EXPECT_NE(
        output().find("<NumPoints 5> \n\t\t<Point  0.000 9.999> <Point  1.000 9.999> "
                      "<Point  2.000 9.999> <Point  3.000 9.999> \n\t\t<Point  4.000 9.999> \n"),
        std::string::npos);
}

TEST_F(MifTest, VectorsModeWritesEachVectorAsItsOwnLine) {
    options("vectors");
    MIF_move(0, 9999);
    for (unsigned x = 1; x <= 3; ++x) MIF_vector(x * 1000, 9999);
    std::string s = output();
    EXPECT_EQ(s, "\t<PolyLine <GroupID 1>   \n\t\t<NumPoints 2> \n\t\t<Point  0.000 0.000> <Point  "
                 "1.000 0.000> \n\t>\n"
                 "\t<PolyLine <GroupID 1>   \n\t\t<NumPoints 2> \n\t\t<Point  1.000 0.000> <Point  "
                 "2.000 0.000> \n\t>\n"
                 "\t<PolyLine <GroupID 1>   \n\t\t<NumPoints 2> \n\t\t<Point  2.000 0.000> <Point  "
                 "3.000 0.000> \n\t>\n");
    // Each vector was written at once with its own starting point, so the move finds nothing left
    // to write.
    MIF_move(5000, 5000);
    EXPECT_EQ(output(), "");
}

// The attributes go only into the first object after the line type; the group id is the
// pen type plus one.
TEST_F(MifTest, LineTypesSetPenWidthAndSeparationForTheNextObject) {
    struct Case {
        int lt;
        const char *colour, *mono;
    } cases[] = {
        {-2, "<GroupID 17>  <Pen 0>   <PenWidth 1.0 pt>   <Separation 0> ",
         "<GroupID 17>  <Pen 0>   <PenWidth 1.0 pt>  "},
        {-1, "<GroupID 25>  <Pen 8>   <PenWidth 1.0 pt>   <Separation 0> ",
         "<GroupID 25>  <Pen 8>   <PenWidth 1.0 pt>  "},
        {-7, "<GroupID 17>  <Pen 0>   <PenWidth 1.0 pt>   <Separation 0> ",
         "<GroupID 17>  <Pen 0>   <PenWidth 1.0 pt>  "},
        {0, "<GroupID 1>  <Pen 0>   <PenWidth 0.5 pt>   <Separation 2> ",
         "<GroupID 1>  <Pen 0>   <PenWidth 0.5 pt>  "},
        {7, "<GroupID 8>  <Pen 7>   <PenWidth 0.5 pt>   <Separation 3> ",
         "<GroupID 8>  <Pen 7>   <PenWidth 0.5 pt>  "},
        {17, "<GroupID 2>  <Pen 1>   <PenWidth 0.5 pt>   <Separation 3> ",
         "<GroupID 2>  <Pen 1>   <PenWidth 0.5 pt>  "},
    };
    for (bool colour : {true, false}) {
        options(colour ? "colour" : "monochrome");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.lt);
            MIF_linetype(c.lt);
            MIF_move(0, 0);
            // Each line is written by the move after it. The first takes the attributes, and the
            // second has to follow without them.
            MIF_vector(1, 1);
            MIF_move(0, 0);
            MIF_vector(1, 1);
            MIF_move(0, 0);
            std::string s = output();
            std::string first = std::string("\t<PolyLine ") + (colour ? c.colour : c.mono) + "\n";
            EXPECT_EQ(s.find(first), 0u) << s;
            std::string id =
                first.substr(first.find("<GroupID"), first.find('>') + 1 - first.find("<GroupID"));
            // In the second object three blanks follow the group id directly, where the first has
            // its attributes. The id is cut at the first '>', which closes the GroupID because
            // PolyLine is still open there.
            EXPECT_NE(s.find("\t<PolyLine " + id + "   \n", 1), std::string::npos) << s;
        }
    }
}

TEST_F(MifTest, GroupsAreDefinedForPensWithSeveralObjectsInOrderOfFirstUse) {
    // Type 2 is used first but gets its second object last, after both texts of type -1, and group
    // 3 still comes before 25. Type 0 has only the object drawn by prepare(), so no group 1 is
    // defined.
    MIF_linetype(2);
    MIF_put_text(100, 100, "one");
    MIF_linetype(-1);
    MIF_put_text(100, 100, "a");
    MIF_put_text(100, 100, "b");
    MIF_linetype(2);
    MIF_move(0, 0);
    MIF_vector(5, 5);
    output();
    MIF_text();
    std::string s = output();
    // The 24 added characters are the length of the searched text, so the comparison ends just
    // before the frame number.
    EXPECT_EQ(
        s.substr(0, s.find(">\n# End of Frame number ") + 24),
        "\t<PolyLine <GroupID 3>  <Pen 2>   <PenWidth 0.5 pt>   <Separation 4> \n\t\t<NumPoints 2> "
        "\n\t\t<Point  0.000 9.999> <Point  0.005 9.994> \n\t>\n"
        "\t#\n\t# Group the the objects in groups to make the chart easier to manipulate\n"
        "\t# after it's imported into FrameMaker.\n"
        "\t<Group\n\t\t<ID 3>\n\t>\n\t<Group\n\t\t<ID 25>\n\t>\n"
        ">\n# End of Frame number ");
}

TEST_F(MifTest, TextsAreEscapedAndPlacedBelowTheirCentre) {
    struct Case {
        const char *text, *written;
    } cases[] = {
        {"it's `x' > y", "<String `it\\qs \\Qx\\q \\> y'>"},
        {"a\\b\tc", "<String `a\\\\b\\tc'>"},
        {"\xc3\xa9\n\x01", "<String `\\xc3 \\xa9 \\x0a \\x01 '>"},
        {"#<not a statement>", "<String `#<not a statement\\>'>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The origin lies 80 units below the given point: 9999 - 5080 + 80 = 4999, written as
        // 4.999.
        MIF_put_text(2000, 5080, c.text);
        std::string s = output();
        EXPECT_NE(s.find(c.written), std::string::npos) << s;
        EXPECT_NE(s.find("<TLOrigin  2.000 4.999>"), std::string::npos) << s;
    }
    // Justification is written once, like the pen attributes; the first text had Left.
    MIF_justify_text(2);
    MIF_put_text(0, 0, "r");
    // Here 9999 - 20000 + 80 = -9921 gives -9.921, which needs signed arithmetic although the
    // driver's coordinates are unsigned.
    MIF_put_text(0, 20000, "s");
    // Below the bottom edge and above the top the coordinates go on, without wrapping.
    EXPECT_EQ(output(),
              "\t<TextLine <GroupID 1>   \n\t\t<TLOrigin  0.000 10.079>  <TLAlignment Right>  "
              "<String `r'>\n\t>\n"
              "\t<TextLine <GroupID 1>   \n\t\t<TLOrigin  0.000 -9.921>  <String `s'>\n\t>\n");
    // An empty text only moves the position: the next vector starts there.
    MIF_put_text(1000, 1080, "");
    EXPECT_EQ(output(), "");
    // The stored position includes the text's shift of 80 units: 9999 - 1080 + 80 = 8999, so the
    // vector starts at 8.999 and runs level.
    MIF_vector(2000, 1000);
    MIF_move(0, 0);
    EXPECT_NE(output().find("<Point  1.000 8.999> <Point  2.000 8.999>"), std::string::npos);
}

TEST_F(MifTest, NothingIsDrawnOutsideAFrameAndTheFileEndsOnce) {
    MIF_text();
    output();
    EXPECT_EQ(MIF_justify_text(1), 0);
    MIF_linetype(0);
    MIF_move(1, 1);
    MIF_vector(2, 2);
    MIF_put_text(1, 1, "x");
    MIF_text();
    MIF_init();  // already initialised
    EXPECT_EQ(output(), "");
    MIF_graphics();
    EXPECT_EQ(MIF_justify_text(1), 1);
    EXPECT_EQ(MIF_justify_text(3), 0);
    EXPECT_NE(output().find(" with plot of graphics\n<Frame\n"), std::string::npos);
    // A reset inside a frame closes the frame first, so the file is complete.
    MIF_move(0, 0);
    // This line is still being collected when the reset comes, so the reset has to write it before
    // it closes the frame.
    MIF_vector(10, 10);
    MIF_reset();
    std::string s = output();
    EXPECT_NE(s.find("<NumPoints 2>"), std::string::npos);
    EXPECT_NE(s.find(">\n# End of Frame number "), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 22), "\n#\n#\n# End of MIFFile\n");
    EXPECT_EQ(mif_problem(whole()), "");
    MIF_reset();
    // After a reset only MIF_init makes the driver write again; a new frame alone gives nothing.
    MIF_graphics();
    EXPECT_EQ(output(), "");
}

// The whole test pattern, and more frames after a new header, read back by the reader.
TEST_F(MifTest, TestPatternFilesAreWellFormed) {
    MIF_text();
    MIF_reset();
    std::fseek(file, 0, SEEK_SET);
    taken = 0;
    for (const char *opts : {"colour polyline", "monochrome vectors"}) {
        std::FILE *f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        outfile = f;
        options(opts);
        // With the flag cleared, test_term initialises the driver again and the header goes into
        // the new file. The second pattern, at a scale of 0.3, then follows as a further frame of
        // the same file.
        term_init = false;
        test_term();
        xsize = ysize = 0.3f;
        test_term();
        // The reset writes the end of the file, so it must come before the size is taken from the
        // writing position.
        MIF_reset();
        std::fflush(f);
        std::string s(static_cast<size_t>(std::ftell(f)), '\0');
        std::rewind(f);
        s.resize(std::fread(s.data(), 1, s.size(), f));
        std::fclose(f);
        outfile = file;
        xsize = ysize = 1.0f;
        EXPECT_EQ(mif_problem(s), "") << opts;
        EXPECT_NE(s.find("<String `Can\\qt rotate text'>"), std::string::npos);
    }
}

// A real plot through the program, with titles and labels made of MIF's special bytes.
TEST(MifFile, PlotsWithHostileTextsAreWellFormed) {
    fs::path dir =
        fs::temp_directory_path() / ("trelvix-mif-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before the program reads it.
    std::ofstream(dir / "in.tvx")
        << "set terminal mif\nset output 'p.mif'\n"
           "set title \"it's `q' > <x> \\\\ #\t\xc3\xa9\"\nset xlabel '`'\nset ylabel \">>\"\n"
           "set label 1 \"a'b\" at 0,0\nset arrow from 0,0 to 1,1\n"
           "plot [-3:3] sin(x) title \"'\", cos(x) title '<' with points, x with impulses\n"
           "set terminal mif monochrome vectors\nset output 'q.mif'\nplot [1:100] log(x) with "
           "linespoints\n"
           "replot\nset output\n";
    // The relative output names land in the temporary directory. The emptied environment keeps the
    // user's settings away from the program, and the C locale fixes the decimal point.
    std::string cmd = "cd '" + dir.string() +
                      "' && env -i PATH=/usr/bin:/bin LC_ALL=C '" TRELVIX_BINARY
                      "' <in.tvx >out.txt 2>err.txt";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    for (const char *name : {"p.mif", "q.mif"}) {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        // A failed check does not end the test, so both files are examined and the directory is
        // still removed.
        EXPECT_EQ(mif_problem(s), "") << name;
        EXPECT_NE(s.find("<PolyLine"), std::string::npos) << name;
    }
    std::ifstream err(dir / "err.txt");
    std::stringstream es;
    es << err.rdbuf();
    EXPECT_EQ(es.str(), "");
    fs::remove_all(dir);
}

}  // namespace
