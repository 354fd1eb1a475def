// CharLowerA over the machine's ANSI code page: 1252's letters (and the
// characters it leaves alone), the single-character form, the Cyrillic of
// 1251, and a double-byte code page whose trail bytes must stay untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine_fixture.h"
#include <winuser.h>

namespace {

using kvwin::test::MachineTest;
using kvwin::test::SetMachineString;

constexpr const char* kCodePageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";

std::string Lowered(std::string text) {
    char* result = CharLowerA(text.data());
    EXPECT_EQ(result, text.data());
    return text;
}

char LoweredChar(unsigned char c) {
    auto value = reinterpret_cast<uintptr_t>(CharLowerA(reinterpret_cast<LPSTR>(uintptr_t{c})));
    EXPECT_LT(value, 0x10000u);
    return static_cast<char>(value & 0xFF);
}

class CharLowerTest : public MachineTest {};

TEST_F(CharLowerTest, Windows1252) {
    struct Case {
        const char* label;
        std::string text, lowered;
    } cases[] = {
        {"ASCII", "Hello, WORLD 123 [@]^_`{}", "hello, world 123 [@]^_`{}"},
        {"Latin-1 capitals", "\xC0\xC9\xD6\xD8\xDE", "\xE0\xE9\xF6\xF8\xFE"},
        {"multiplication sign stays", "\xD7", "\xD7"},
        {"sharp s and micro stay", "\xDF\xB5", "\xDF\xB5"},
        {"caron, OE and Y diaeresis", "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF"},
        {"lower case stays", "\xE0\xFF\x9A", "\xE0\xFF\x9A"},
        {"unassigned bytes stay", "\x81\x8D\x8F\x90\x9D", "\x81\x8D\x8F\x90\x9D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Lowered(c.text), c.lowered);
    }
    EXPECT_EQ(LoweredChar('Q'), 'q');
    EXPECT_EQ(LoweredChar(0xC0), '\xE0');
    EXPECT_EQ(LoweredChar('1'), '1');
    EXPECT_EQ(CharLowerA(nullptr), nullptr);
}

TEST_F(CharLowerTest, Windows1251Cyrillic) {
    ASSERT_EQ(SetMachineString(kCodePageKey, "ACP", "1251"), ERROR_SUCCESS);
    // А Я Ё and Latin A.
    EXPECT_EQ(Lowered("\xC0\xDF\xA8"
                      "A"),
              "\xE0\xFF\xB8"
              "a");
}

TEST_F(CharLowerTest, DoubleByteTrailBytesStay) {
    ASSERT_EQ(SetMachineString(kCodePageKey, "ACP", "932"), ERROR_SUCCESS);
    // "ア" is 0x83 0x41: its trail byte is an "A" that must not change.
    EXPECT_EQ(Lowered("AB\x83\x41Z\x83"), "ab\x83\x41z\x83");
    // Half-width katakana are single bytes and have no case.
    EXPECT_EQ(Lowered("\xB1X"), "\xB1x");
}

} // namespace
