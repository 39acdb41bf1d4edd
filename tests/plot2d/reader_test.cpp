// The data-file reader: numbers read in place must be exactly what strtod reads, and lines must
// come out whole however they fall across the reader's blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/util.h"
#include "plot2d/datafile.h"

namespace {

// The old conversion: strtod on the field alone (fields hold no white space).
void expect_as_strtod(const std::string &field) {
    std::string buf = field + " ";  // the reader's fields end at a blank or a NUL
    const char *stop = nullptr;
    double got = scan_number(buf.data(), buf.data() + field.size(), &stop);
    char *want_end = nullptr;
    double want = std::strtod(field.c_str(), &want_end);
    if (std::isnan(want)) {
        EXPECT_TRUE(std::isnan(got)) << field;
    } else {
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << field << ": " << got << " vs " << want;
    }
    EXPECT_EQ(stop - buf.data(), want_end - field.c_str()) << field;

    // As a field of a line that goes on: the value of the field alone, and the field's end.
    std::string line = field + "\t7 8";
    const char *field_end = nullptr;
    got = scan_field(line.data(), line.data() + line.size(), &field_end);
    if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << field;
    else
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << field;
    EXPECT_EQ(field_end - line.data(), static_cast<long>(field.size())) << field;
}

TEST(ScanNumber, SpellingsWhereFromCharsDiffersReadAsStrtod) {
    const char *cases[] = {
        "1",
        "-1",
        "+1",
        "+.5",
        ".5",
        "-.5e-3",
        "5.",
        "1e5",
        "1E+05",
        "1e",
        "1e+",
        "1e-x",
        "1d5",
        "1D-3",
        "0x1p3",
        "0X1A",
        "-0x.8",
        "inf",
        "-inf",
        "+inf",
        "INF",
        "infinity",
        "-Infinity",
        "infin",
        "nan",
        "-nan",
        "NaN",
        "nan(123)",
        "nan(",
        "1e400",
        "-1e400",
        "1e-400",
        "-1e-400",
        "4.9e-324",
        "2.4e-324",
        "2.5e-324",
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
        "-0",
        "-0.0",
        "0e0",
        "00012",
        "1.5abc",
        "3;",
        "-",
        "+",
        ".",
        "-.",
        "e5",
        "--1",
        "1..2",
        "1.2.3",
        "0.1e1e1",
        // Overlong: correctly rounded by both, even far past 17 digits.
        "0.1000000000000000055511151231257827021181583404541015625",
        "0.10000000000000000555111512312578270211815834045410156250000000000000001",
        "9007199254740993",
        "9007199254740993.0000000000000000000000000001",
        "123456789012345678901234567890123456789012345678901234567890e-50",
        "2.47032822920623272088284396434110686182529901307162382212792841250337753635104375932"
        "649918180817996189898282347722858865463328355177969898199387398005390939063150356595155"
        "7022100e-324",
    };
    for (const char *c : cases) expect_as_strtod(c);
}

TEST(ScanNumber, RandomDecimalTextsReadAsStrtod) {
    std::mt19937_64 rng(12345);
    const char alphabet[] = "0123456789012345678901234567890123456789.eE+-";
    for (int n = 0; n < 200000; n++) {
        std::string s;
        if (rng() % 3 == 0) s.push_back('-');
        int len = 1 + static_cast<int>(rng() % 25);
        for (int k = 0; k < len; k++) s.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        expect_as_strtod(s);
        // And the shortest texts of random doubles, over the whole exponent range.
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", static_cast<int>(rng() % 20) + 1, d);
        expect_as_strtod(buf);
    }
}

struct file_closer {
    void operator()(FILE *f) const { std::fclose(f); }
};

std::vector<std::string> read_all(const std::string &text) {
    std::unique_ptr<FILE, file_closer> fp(std::tmpfile());
    std::fwrite(text.data(), 1, text.size(), fp.get());
    std::rewind(fp.get());
    line_reader r(fp.get());
    std::vector<std::string> out;
    std::string_view line;
    while (r.next(line)) {
        EXPECT_EQ(line.data()[line.size()], '\0');  // strtod may run to the end safely
        out.emplace_back(line);
    }
    return out;
}

TEST(LineReader, LinesComeWholeAcrossBlocks) {
    using lines = std::vector<std::string>;
    EXPECT_EQ(read_all(""), lines{});
    EXPECT_EQ(read_all("\n"), lines{""});
    EXPECT_EQ(read_all("1 2\r\n\r\n3 4"), (lines{"1 2", "", "3 4"}));
    // A "\r" ends no line unless "\n" follows; a last line without line end is data.
    EXPECT_EQ(read_all("a\rb\n7\r"), (lines{"a\rb", "7\r"}));
    EXPECT_EQ(read_all(std::string("x\0y\n", 4)), lines{std::string("x\0y", 3)});
    // Lines that straddle the 64 KiB blocks, and one far longer than a block.
    lines want;
    std::string text;
    for (int i = 0; i < 30000; i++) {
        want.push_back(std::to_string(i * 7) + " " + std::string(static_cast<size_t>(i % 13), 'x'));
        text += want.back() + (i % 5 == 0 ? "\r\n" : "\n");
    }
    want.push_back(std::string(300000, 'y'));
    text += want.back() + "\n";
    want.push_back("end");
    text += "end";
    EXPECT_EQ(read_all(text), want);
}

TEST(LineReader, EndlessLineIsRefused) {
    std::unique_ptr<FILE, file_closer> fp(std::fopen("/dev/zero", "r"));
    ASSERT_TRUE(fp);
    line_reader r(fp.get());
    std::string_view line;
    EXPECT_THROW(r.next(line), command_abort);
}

}  // namespace

TEST(DataFields, MissingValueSpellings) {
    for (const char *f : {"", "?", "-", "nan", "NaN", "NAN", "-nan", "+nan", "inf", "-inf", "+Inf",
                          "infinity", "-Infinity"})
        EXPECT_TRUE(is_missing_field(f)) << f;
    for (const char *f : {"0", "-1", "+", "--", "??", "n", "nanx", "info", "in", ".", "-?"})
        EXPECT_FALSE(is_missing_field(f)) << f;
}

// Commas separate like blanks; an empty field sits between two commas or after a last one.
TEST(DataFields, CommasAndBlanksSeparateFields) {
    struct walk_case {
        const char *line;
        std::vector<std::string> fields;
    } cases[] = {
        {"1 2", {"1", "2"}},
        {"  1,2  ", {"1", "2"}},
        {"1 , 2,\t3", {"1", "2", "3"}},
        {"1,,3", {"1", "", "3"}},
        {",2", {"", "2"}},
        {"1,2,", {"1", "2", ""}},
        {"1,2, ", {"1", "2", ""}},
        {"a b,c", {"a", "b", "c"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        const char *end = line.data() + line.size();
        field_walker w(line.data(), end);
        std::vector<std::string> got;
        const char *start;
        while (w.next(&start)) {
            const char *stop = w.field_end(start);
            got.emplace_back(start, stop);
            w.finish(stop);
        }
        EXPECT_EQ(got, c.fields);
    }
    // A number's end is found at a comma too.
    std::string line = "12,5";
    const char *stop = nullptr;
    EXPECT_EQ(scan_field(line.data(), line.data() + line.size(), &stop), 12.0);
    EXPECT_EQ(stop - line.data(), 2);
}
