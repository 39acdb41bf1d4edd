// The UTF-8 decoder and character count shared by the drivers and width computations.
#include <gtest/gtest.h>

#include "core/utf8.h"

namespace {

TEST(Utf8, DecodesWellFormedSequencesOnly) {
    struct {
        const char *in;
        long cp;
        int len;
    } cases[] = {
        {"A", 'A', 1},
        {"\xc3\xa9", 0xE9, 2},
        {"\xe2\x82\xac", 0x20AC, 3},
        {"\xf0\x9f\x98\x80", 0x1F600, 4},
        {"\xc0\xaf", -1, 1},          // overlong
        {"\xe0\x80\xaf", -1, 1},      // overlong, three bytes
        {"\xed\xa0\x80", -1, 1},      // surrogate
        {"\xf4\x90\x80\x80", -1, 1},  // beyond U+10FFFF
        {"\xe4\xb8", -1, 1},          // cut short by the end
        {"\x80", -1, 1},              // a lone continuation byte
    };
    for (const auto &c : cases) {
        int len = 0;
        EXPECT_EQ(utf8_decode(c.in, &len), c.cp) << c.in;
        EXPECT_EQ(len, c.len) << c.in;
    }
}

TEST(Utf8, CountsCharactersNotBytes) {
    EXPECT_EQ(utf8_length(""), 0u);
    EXPECT_EQ(utf8_length("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f"), 4u);  // "äöüß"
    EXPECT_EQ(utf8_length("Temp\xc3\xa9rature \xc2\xb0"
                          "C"),
              14u);
    EXPECT_EQ(utf8_length("a\xff"
                          "b"),
              3u);  // an invalid byte still takes a place
}

}  // namespace
