// The string code: codes worked out by hand from the algorithm for known
// texts (so a change of the alphabet or the start values shows), letter
// case and the code page's lower-casing, texts shorter and longer than the
// code, null and empty texts, and the method's result.
#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.h"
#include "string_code.h"
#include "string_code_settings.h"
#include <kvtest/com_test.h>

namespace {

using kvhelper::CodeAlphabet;
using kvhelper::EncodeString;
using kvtest::Bstr;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineString;

constexpr const char* kCodePageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";

class StringCodeTest : public MachineTest {};

std::u16string CodeOf(const std::u16string& text) {
    Bstr bstr(text);
    return EncodeString(bstr.get());
}

bool IsCodeOfTheAlphabet(const std::u16string& code) {
    if (code.size() != 10)
        return false;
    for (char16_t c : code) {
        if (c > 0x7F || CodeAlphabet.find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    }
    return true;
}

TEST_F(StringCodeTest, KnownCodes) {
    // Worked out once with an independent implementation of the algorithm
    // over the alphabet "XSYr...6xM", sum start 3491 and wrap start 17.
    struct Case {
        const char* label;
        std::u16string text;
        std::u16string code;
    } cases[] = {
        {"one letter", u"a", u"IbdKVitGNf"},
        {"one capital", u"A", u"IbdKVitGNf"},
        {"another letter", u"z", u"MLByXuQoS5"},
        {"two letters", u"ab", u"FuSKa63LHp"},
        {"capitals", u"ABC", u"oYzepxdJAF"},
        {"small letters", u"abc", u"oYzepxdJAF"},
        {"digits", u"12345", u"R9ZYDjI8mg"},
        {"a key", u"Secret", u"FZXAWvb9hv"},
        {"a word", u"Korvane", u"CxPMnnMWTr"},
        {"longer than the code", u"Hello, World!", u"UeyIbcrnB1"},
        {"a sentence", u"The quick brown fox jumps over the lazy dog", u"gImYehWkzZ"},
        {"300 letters", std::u16string(300, u'x'), u"g54qtUpWhG"},
        {"Latin-1 capitals lowered in 1252", u"\u00C0\u00C9\u00CE", u"6gy5Zb3YUV"},
        {"sharp s stays", u"Stra\u00DFe", u"PmRD7NgjEN"},
        {"outside 1252: the default character", u"\u03A9x", u"QYP1eFqSKa"},
        {"the default character itself", u"?x", u"QYP1eFqSKa"},
        {"the text before a NUL", std::u16string(u"ab\0cd", 5), u"FuSKa63LHp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CodeOf(c.text), c.code);
    }
}

TEST_F(StringCodeTest, LowerCasingFollowsTheCodePage) {
    ASSERT_EQ(SetMachineString(kCodePageKey, "ACP", "1251"), ERROR_SUCCESS);
    // Cyrillic capitals and small letters: one code in 1251.
    EXPECT_EQ(CodeOf(u"\u0410\u0411\u0412"), u"R8v9k5Zb3Y");
    EXPECT_EQ(CodeOf(u"\u0430\u0431\u0432"), u"R8v9k5Zb3Y");
}

TEST_F(StringCodeTest, NullAndEmptyGiveTheEmptyText) {
    EXPECT_EQ(EncodeString(nullptr), u"");
    EXPECT_EQ(CodeOf(u""), u"");
    EXPECT_EQ(CodeOf(std::u16string(u"\0abc", 4)), u"");
}

TEST_F(StringCodeTest, EveryCodeHasTenCharactersOfTheAlphabet) {
    std::u16string text;
    for (char16_t c = 1; c < 0x180; ++c) {
        text.push_back(c);
        const std::u16string single(1, c);
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_TRUE(IsCodeOfTheAlphabet(CodeOf(single)));
        EXPECT_TRUE(IsCodeOfTheAlphabet(CodeOf(text)));
    }
}

TEST_F(StringCodeTest, MethodGivesTheCode) {
    Bstr text(u"ABC"), code;
    EXPECT_EQ(kvhelper::EncodeStringMethod(text.get(), code.out()), S_OK);
    EXPECT_EQ(code.text(), u"oYzepxdJAF");
    Bstr empty;
    EXPECT_EQ(kvhelper::EncodeStringMethod(nullptr, empty.out()), S_OK);
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(empty.text(), u"");
    EXPECT_EQ(kvhelper::EncodeStringMethod(text.get(), nullptr), E_POINTER);
}

} // namespace
