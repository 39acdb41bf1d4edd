// The scanner: token boundaries, numbers, strings and the limits of the token array.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/util.h"
#include "expr/scanner.h"

namespace {

// Scans text and returns the tokens as strings; numbers are shown as "#<text>".
std::vector<std::string> scan(const std::string &text) {
    std::strncpy(input_line, text.c_str(), LINE_CAPACITY);
    // strncpy adds no terminator when text has LINE_CAPACITY characters or more, so the last byte
    // is set by hand; longer text is cut.
    input_line[LINE_CAPACITY] = '\0';
    // The count goes into the shared num_tokens, which the tests read together with token[] and
    // input_line after scan returns. The next scan overwrites them.
    num_tokens = scanner(input_line);
    std::vector<std::string> out;
    for (int i = 0; i < num_tokens; i++) {
        // The mark lets a plain string comparison check the classification too: "1abc" must give
        // "#1" and then "abc". Operators count as words and get no mark.
        std::string t = token[i].is_word ? std::string() : std::string("#");
        t.append(token_text(i));
        out.push_back(t);
    }
    return out;
}

using V = std::vector<std::string>;

// Two characters join when they form a known pair, scanning from the left, so "***" gives "**" and
// "*". "=>" and "=<" are no pairs and fall apart. A second point ends a number, a brace constant
// is one token with its inner blanks, and # ends the line except inside quotes.
TEST(Scanner, SplitsOperatorsGreedilyByPairs) {
    struct Case {
        const char *line;
        V tokens;
    } cases[] = {
        {"print 1+2", {"print", "#1", "+", "#2"}},
        {"2**3", {"#2", "**", "#3"}},
        {"***", {"**", "*"}},
        {"a<=b", {"a", "<=", "b"}},
        {"a=>b", {"a", "=", ">", "b"}},
        {"=<", {"=", "<"}},
        {"<>", {"<", ">"}},
        {"!==", {"!=", "="}},
        {"a&&b||c", {"a", "&&", "b", "||", "c"}},
        {"-1", {"-", "#1"}},
        {"2x", {"#2", "x"}},
        {"1abc", {"#1", "abc"}},
        {"x_1 _a abc123", {"x_1", "_a", "abc123"}},
        {"1.2.3", {"#1.2", "#.3"}},
        {"print 1 # 2", {"print", "#1"}},
        {"cd 'a#b'", {"cd", "'a#b'"}},
        {"\"it's\" 'say \"x\"'", {"\"it's\"", "'say \"x\"'"}},
        {"{1 , 2 }+{1e3, -2.5}", {"#{1 , 2 }", "+", "#{1e3, -2.5}"}},
        {"  \t\v\f\r ", {}},
    };
    for (const auto &c : cases) EXPECT_EQ(scan(c.line), c.tokens) << c.line;
}

// Digits alone give NUM_INT up to 2147483647. A point or an exponent makes the constant NUM_CMPLX
// even for a whole value, so "12." and "1e3" are not integers. A lone point reads as 0.
TEST(Scanner, NumberValues) {
    struct Case {
        const char *text;
        int kind;
        double value;
    } cases[] = {
        {"12", NUM_INT, 12},      {"2147483647", NUM_INT, 2147483647.0},
        {"12.", NUM_CMPLX, 12},   {".5", NUM_CMPLX, 0.5},
        {"1e3", NUM_CMPLX, 1000}, {"1E-3", NUM_CMPLX, 0.001},
        {".", NUM_CMPLX, 0},      {"2147483648.0", NUM_CMPLX, 2147483648.0},
    };
    for (const auto &c : cases) {
        scan(c.text);
        // A wrong split stops the test here, because the checks below look at the first token
        // alone.
        ASSERT_EQ(num_tokens, 1) << c.text;
        EXPECT_FALSE(token[0].is_word);
        EXPECT_EQ(token[0].constant.kind, c.kind) << c.text;
        EXPECT_DOUBLE_EQ(real(&token[0].constant), c.value) << c.text;
    }
    // Inside braces the minus belongs to the constant, while a bare "-1" is scanned as two tokens.
    scan("{1e3, -2.5}");
    EXPECT_EQ(token[0].constant.kind, NUM_CMPLX);
    EXPECT_DOUBLE_EQ(token[0].constant.re, 1000);
    EXPECT_DOUBLE_EQ(token[0].constant.im, -2.5);
}

// The scanner writes the missing quote into input_line itself, so the buffer has to be writable
// and needs room for one more character.
TEST(Scanner, UnterminatedStringIsClosedAtLineEnd) {
    EXPECT_EQ(scan("cd 'work"), (V{"cd", "'work'"}));
    EXPECT_STREQ(input_line, "cd 'work'");
    // A full line still has room for the added quote.
    std::string full = "'" + std::string(LINE_CAPACITY - 2, 'a');
    // The opening quote and LINE_CAPACITY - 2 letters fill indexes 0 to LINE_CAPACITY - 2. The
    // added quote takes LINE_CAPACITY - 1 and the terminator the last byte.
    scan(full);
    EXPECT_EQ(token[0].len, LINE_CAPACITY);
    EXPECT_EQ(input_line[LINE_CAPACITY - 1], '\'');
    EXPECT_EQ(input_line[LINE_CAPACITY], '\0');
}

// Surplus words are dropped without an error, and one entry behind the last token serves as the
// end marker.
TEST(Scanner, StopsAfterFourHundredTokens) {
    std::string line;
    for (int i = 0; i < 450; i++) line += "a ";
    scan(line);
    EXPECT_EQ(num_tokens, TOKEN_CAPACITY);
    EXPECT_EQ(token[TOKEN_CAPACITY].len, 0);
    // Word i starts at column 2 * i, so the last one kept starts at 2 * TOKEN_CAPACITY - 2. It is
    // one character long and the marker follows directly.
    EXPECT_EQ(token[TOKEN_CAPACITY].start, 2 * TOKEN_CAPACITY - 1);
}

TEST(Scanner, EndMarkerSitsAtTheComment) {
    scan("print 1 # rest");
    // Column 8 is the # itself, not column 7 right behind the 1.
    EXPECT_EQ(token[num_tokens].start, 8);
    EXPECT_TRUE(token[num_tokens].is_word);
}

// An integer too large for int is an error, though 2147483648.0 is accepted. An exponent needs
// digits and a brace constant needs both parts and its closing brace; unlike an open quote, an
// open brace is not repaired.
TEST(Scanner, ErrorsAbandonTheLine) {
    const char *bad[] = {"print 1 $ 2",    "print 2147483648", "print 99999999999999999999",
                         "print 1e",       "print 1e+",        "print {1}",
                         "print {1,2",     "a = `date`",       "print \x01",
                         "print \xc3\xa9", "print \\"};
    for (const char *b : bad) EXPECT_THROW(scan(b), command_abort) << b;
}

// Letters before the $ are required and those after it optional, so "ex$it" takes ex and exi but
// not e. Without a $ the whole word is needed. Case counts, and extra letters spoil the match.
TEST(Tokens, AbbreviationRule) {
    struct Case {
        const char *word, *keyword;
        bool match;
    } cases[] = {
        {"h", "h$elp", true},   {"help", "h$elp", true},   {"hel", "h$elp", true},
        {"hx", "h$elp", false}, {"helpx", "h$elp", false}, {"e", "ex$it", false},
        {"ex", "ex$it", true},  {"exi", "ex$it", true},    {"test", "test", true},
        {"tes", "test", false}, {"tests", "test", false},  {"Plot", "p$lot", false},
        {"sh", "sh$ow", true},  {"she", "sh$ow", false},   {"she", "she$ll", true},
    };
    for (const auto &c : cases) {
        scan(c.word);
        EXPECT_EQ(almost_equals(0, c.keyword), c.match) << c.word << " vs " << c.keyword;
    }
    // The spelling 12 would fit "1$2", but a number token is no word. Token 1 is the end marker
    // here; "$" requires no letters, so it would fit an empty token by spelling alone.
    scan("12");
    EXPECT_FALSE(almost_equals(0, "1$2"));
    EXPECT_FALSE(almost_equals(1, "$"));  // the end marker matches nothing
}

// A definition is a name, or a name with a list of dummy names in parentheses, followed by a
// single =. The check starts at the given token, so "print a = 1" fails at index 0.
TEST(Tokens, Definitions) {
    struct Case {
        const char *line;
        bool def;
    } cases[] = {
        {"a = 1", true},        {"f(x) = x", true},  {"f(a,b,c,d) = 1", true},
        {"f(x,) = 1", false},   {"f(1) = 1", false}, {"a == 1", false},
        {"print a = 1", false}, {"f(x)", false},     {"3 = 4", false},
    };
    for (const auto &c : cases) {
        scan(c.line);
        EXPECT_EQ(is_definition(0), c.def) << c.line;
    }
}

TEST(Tokens, Copies) {
    scan("print 'abc' \"de\"   xyz ; q");
    char buf[LINE_CAPACITY + 1];
    quote_str(buf, 1);
    EXPECT_STREQ(buf, "abc");
    // Copies the line's own text from token 1 through token 3, so the three blanks before xyz
    // survive.
    capture(buf, 1, 3, sizeof buf);
    EXPECT_STREQ(buf, "'abc' \"de\"   xyz");
    std::string s;
    // Drops just the first and last character of the range, which leaves the inner quotes in
    // place.
    m_quote_capture(s, 1, 2);
    EXPECT_EQ(s, "abc' \"de");
    EXPECT_TRUE(isstring(1));
    EXPECT_TRUE(isletter(3));
    EXPECT_FALSE(isletter(4));
    EXPECT_TRUE(chr_in_str(3, 'y'));
    std::string longname(80, 'n');
    scan(longname);
    // The copy is cut to NAME_LIMIT characters, while the token still spans all 80.
    copy_str(buf, 0);
    EXPECT_EQ(std::strlen(buf), size_t(NAME_LIMIT));
    EXPECT_EQ(token_text(0), longname);
}

// A run of white space becomes one blank, also at the end of the string. instring gives the index
// of the first match, or the length of the string when there is none.
TEST(Text, Helpers) {
    char s[] = "a \t\n b\r\fc  ";
    squash_spaces(s);
    EXPECT_STREQ(s, "a b c ");
    char u[] = "AbC-Z";
    lower_case(u);
    EXPECT_STREQ(u, "abc-z");
    EXPECT_EQ(instring("hello", 'l'), 2);
    EXPECT_EQ(instring("hello", 'z'), 5);
    EXPECT_EQ(instring(nullptr, 'z'), 0);
}

TEST(Values, AngleAndMagnitude) {
    num_value v;
    EXPECT_DOUBLE_EQ(angle(Ginteger(&v, 0)), PI_VALUE);
    EXPECT_DOUBLE_EQ(angle(Ginteger(&v, 3)), 0);
    EXPECT_DOUBLE_EQ(angle(Gcomplex(&v, -2, 0)), PI_VALUE);
    EXPECT_DOUBLE_EQ(angle(Gcomplex(&v, 0, 1)), PI_VALUE / 2);
    EXPECT_DOUBLE_EQ(magnitude(Gcomplex(&v, 3, -4)), 5);
    // The lowest int has no positive counterpart in int, so the magnitude has to be formed as a
    // double.
    EXPECT_DOUBLE_EQ(magnitude(Ginteger(&v, -2147483647 - 1)), 2147483648.0);
}

}  // namespace
