// Binary matrix files: the text-or-binary judgement on its exact threshold, and the header
// and row rules of the float matrix.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "plot3d/binary.h"

namespace {

struct file_closer {
    void operator()(FILE *f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

file_ptr file_with(const std::string &bytes) {
    file_ptr f(std::tmpfile());
    std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    std::rewind(f.get());
    return f;
}

file_ptr floats(const std::vector<float> &v) {
    return file_with(
        std::string(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(float)));
}

TEST(IsBinaryFile, MoreThanOneOddByteInTenMeansBinary) {
    // 512 bytes: binary when 512 < 10 x odd, i.e. from 52 odd bytes on.
    struct {
        int odd;
        char odd_byte;
        bool binary;
    } cases[] = {
        {51, '\x01', false}, {52, '\x01', true},  {52, '\x7f', true}, {60, '\xe9', true},
        {60, '\t', false},   {60, '\x1b', false}, {60, '\r', false},  {60, '\b', false},
    };
    for (auto &c : cases) {
        std::string s(512, 'a');
        for (int i = 0; i < c.odd; i++) s[static_cast<size_t>(i) * 8] = c.odd_byte;
        file_ptr f = file_with(s + std::string(100, '\x01'));  // beyond the sample
        std::fseek(f.get(), 7, SEEK_SET);
        EXPECT_EQ(is_binary_file(f.get()), c.binary) << c.odd << " of " << int(c.odd_byte);
        EXPECT_EQ(std::ftell(f.get()), 7);  // position kept
    }
    EXPECT_TRUE(is_binary_file(file_with(std::string("1 2 3\n4 5\0 6\n", 13)).get()));
    EXPECT_FALSE(is_binary_file(file_with("").get()));
}

TEST(FreadMatrix, HeaderRowsAndRefusals) {
    std::vector<std::vector<float>> m;
    std::vector<float> ry, cx;
    int rows = -1, cols = -1;
    // N = 2.9 truncates to 2 columns; the end of the file after a whole row ends the matrix,
    // while a row short of its z values makes the file unreadable.
    ASSERT_TRUE(
        fread_matrix(floats({2.9f, 1, 2, 10, 5, 6, 20, 7, 8}).get(), m, rows, cols, ry, cx));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(cx, (std::vector<float>{1, 2}));
    EXPECT_EQ(ry, (std::vector<float>{10, 20}));
    EXPECT_EQ(m[1], (std::vector<float>{7, 8}));
    EXPECT_FALSE(fread_matrix(floats({2, 1, 2, 10, 5, 6, 20, 7}).get(), m, rows, cols, ry, cx));

    // A count whose column values the file cannot hold is refused before any allocation.
    const float bad_headers[] = {
        0.5f, -3, 4, 2147483648.0f, 1e30f, __builtin_nanf(""), __builtin_inff()};
    for (float h : bad_headers)
        EXPECT_FALSE(fread_matrix(floats({h, 1, 2, 3}).get(), m, rows, cols, ry, cx)) << h;
    // Any count is accepted when the file holds it; no 32 700-column cap.
    std::vector<float> big(1 + 40000 + 1 + 40000, 1.0f);
    big[0] = 40000;
    ASSERT_TRUE(fread_matrix(floats(big).get(), m, rows, cols, ry, cx));
    EXPECT_EQ(cols, 40000);
    EXPECT_EQ(rows, 1);
}

}  // namespace
