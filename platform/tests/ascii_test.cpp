// ASCII case and hex digits: only A-Z and a-z change case, every other byte
// (digits, punctuation, bytes above 0x7f) stays; hex digits of both cases
// are read and nothing else is.
#include <gtest/gtest.h>

#include <string>

#include <kvwin/ascii.h>

namespace {

TEST(AsciiTest, OnlyAsciiLettersFold) {
    struct Row {
        std::string text;
        std::string folded;
    };
    const Row rows[] = {
        {"SOFTWARE\\Classes", "software\\classes"},
        {"@[`{", "@[`{"}, // the neighbours of A-Z and a-z
        {"\xC4\xD6\xDC", "\xC4\xD6\xDC"},
        {std::string("A\0B", 3), std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(kvwin::FoldAscii(row.text), row.folded);
        EXPECT_TRUE(kvwin::EqualsIgnoringAsciiCase(row.text, row.folded));
    }
    EXPECT_EQ(kvwin::AsciiUpper('z'), 'Z');
    EXPECT_EQ(kvwin::AsciiUpper('{'), '{');
    EXPECT_FALSE(kvwin::EqualsIgnoringAsciiCase("\xC4", "\xE4"));
    EXPECT_FALSE(kvwin::EqualsIgnoringAsciiCase("abc", "abcd"));
    EXPECT_FALSE(kvwin::EqualsIgnoringAsciiCase("[", "{"));
}

TEST(AsciiTest, HexDigitsOfBothCases) {
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        int expected = -1;
        if (c >= '0' && c <= '9')
            expected = c - '0';
        else if (c >= 'a' && c <= 'f')
            expected = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            expected = c - 'A' + 10;
        EXPECT_EQ(kvwin::HexDigitValue(ch), expected) << c;
    }
    for (unsigned v = 0; v < 16; ++v) {
        EXPECT_EQ(kvwin::HexDigitValue(kvwin::HexDigitLower(v)), static_cast<int>(v));
        EXPECT_EQ(kvwin::HexDigitValue(kvwin::HexDigitUpper(v)), static_cast<int>(v));
    }
    EXPECT_EQ(kvwin::HexDigitLower(0xab), 'b');
    EXPECT_EQ(kvwin::HexDigitUpper(10), 'A');
}

} // namespace
