// Hexadecimal text: the digit rule of HexPairToByte (upper-case digits and
// other characters are not recognised as digits), every byte's two
// lower-case digits, and pairs read with a trailing single digit ignored.
#include <gtest/gtest.h>

#include <string>

#include "hex_text.h"

namespace {

using kvhelper::BytesToHex;
using kvhelper::HexPairToByte;
using kvhelper::HexToBytes;

TEST(HexTextTest, PairToByte) {
    struct Case {
        char first, second;
        int byte;
    } cases[] = {
        {'0', '0', 0x00},
        {'0', '9', 0x09},
        {'9', '9', 0x99},
        {'a', '0', 0xa0},
        {'7', 'f', 0x7f},
        {'8', '0', 0x80},
        {'f', 'f', 0xff},
        // A is 17 and F is 22: 16 * 22 + 22 = 374, low 8 bits 118.
        {'F', 'F', 0x76},
        {'0', 'A', 17},
        // g counts 55; blanks count -16; a byte above 127 is negative:
        // 0xE9 is -23, so -71.
        {'g', '0', 0x70},
        {' ', ' ', 0xf0},
        {'\xE9', '0', 0x90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.first) + c.second);
        EXPECT_EQ(HexPairToByte(c.first, c.second), c.byte);
    }
}

TEST(HexTextTest, EveryByteAsTwoLowerCaseDigits) {
    constexpr const char* kDigits = "0123456789abcdef";
    std::string bytes, expected;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
        expected.push_back(kDigits[b >> 4]);
        expected.push_back(kDigits[b & 15]);
    }
    EXPECT_EQ(BytesToHex(bytes), expected);
    EXPECT_EQ(HexToBytes(expected), bytes);
    EXPECT_EQ(BytesToHex(""), "");
}

TEST(HexTextTest, DigitsToBytes) {
    struct Case {
        const char* digits;
        std::string bytes;
    } cases[] = {
        {"", ""},       {"4", ""}, {"4142", "AB"}, {"414", "A"}, {"00ff", std::string("\0\xff", 2)},
        {"FF", "\x76"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        EXPECT_EQ(HexToBytes(c.digits), c.bytes);
    }
}

} // namespace
