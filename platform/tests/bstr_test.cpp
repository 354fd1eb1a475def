// Automation strings: the length prefix, the terminator, embedded NULs,
// null strings, odd byte lengths, reallocation and lengths that overflow.
#include <gtest/gtest.h>

#include <cstring>

#include "automation_test_support.h"
#include <oleauto.h>

namespace {

using kvwin::test::OwnedBstr;
using kvwin::test::TextOf;

DWORD PrefixOf(BSTR b) {
    DWORD prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const BYTE*>(b) - 4, sizeof(prefix));
    return prefix;
}

TEST(BstrTest, AllocStringCopiesTextWithPrefixAndTerminator) {
    OwnedBstr b(SysAllocString(u"Hello"));
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(SysStringLen(b.get()), 5u);
    EXPECT_EQ(SysStringByteLen(b.get()), 10u);
    EXPECT_EQ(PrefixOf(b.get()), 10u);
    EXPECT_EQ(b.get()[5], u'\0');
    EXPECT_EQ(TextOf(b.get()), u"Hello");
}

TEST(BstrTest, EmptyStringIsAllocatedAndNullReadsAsEmpty) {
    OwnedBstr empty(SysAllocString(u""));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(SysStringLen(empty.get()), 0u);
    EXPECT_EQ(empty.get()[0], u'\0');

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr); // must be harmless
}

TEST(BstrTest, AllocStringLenKeepsEmbeddedNuls) {
    const OLECHAR text[] = {u'a', 0, u'b', 0, u'c'};
    OwnedBstr b(SysAllocStringLen(text, 5));
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(SysStringLen(b.get()), 5u);
    EXPECT_EQ(TextOf(b.get()), std::u16string(text, 5));
    EXPECT_EQ(b.get()[5], u'\0');
    // SysAllocString stops at the first NUL.
    OwnedBstr cut(SysAllocString(text));
    EXPECT_EQ(SysStringLen(cut.get()), 1u);
}

TEST(BstrTest, AllocStringLenWithoutTextIsZeroFilled) {
    OwnedBstr b(SysAllocStringLen(nullptr, 4));
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(SysStringLen(b.get()), 4u);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(b.get()[i], u'\0') << i;
}

TEST(BstrTest, ByteLenKeepsOddLengthAndEndsWithZeroUnit) {
    OwnedBstr b(SysAllocStringByteLen("abc", 3));
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(SysStringByteLen(b.get()), 3u);
    EXPECT_EQ(SysStringLen(b.get()), 1u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(b.get());
    EXPECT_EQ(std::memcmp(bytes, "abc", 3), 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 0);

    OwnedBstr zeros(SysAllocStringByteLen(nullptr, 7));
    ASSERT_NE(zeros.get(), nullptr);
    EXPECT_EQ(SysStringByteLen(zeros.get()), 7u);
    const auto* z = reinterpret_cast<const unsigned char*>(zeros.get());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(z[i], 0) << i;

    // Embedded NUL bytes are kept too.
    OwnedBstr withNul(SysAllocStringByteLen("a\0b\0", 4));
    EXPECT_EQ(SysStringByteLen(withNul.get()), 4u);
    // Read as 16-bit units (little-endian): "a" and "b".
    EXPECT_EQ(TextOf(withNul.get()), u"ab");
}

TEST(BstrTest, LengthsThatOverflowFailWithoutWrapping) {
    struct Case {
        UINT units;
    } units[] = {{0xFFFFFFFFu}, {0x80000000u}, {0x7FFFFFFFu}, {0x40000000u}};
    for (const Case& c : units) {
        SCOPED_TRACE(c.units);
        EXPECT_EQ(SysAllocStringLen(nullptr, c.units), nullptr);
    }
    for (UINT bytes : {0xFFFFFFFFu, 0xFFFFFFFAu, 0x80000000u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(SysAllocStringByteLen(nullptr, bytes), nullptr);
    }
    BSTR b = SysAllocString(u"keep");
    EXPECT_FALSE(SysReAllocStringLen(&b, nullptr, 0xFFFFFFFFu));
    EXPECT_EQ(TextOf(b), u"keep"); // untouched on failure
    SysFreeString(b);
}

TEST(BstrTest, ReAllocStringReplacesAndAcceptsItsOwnText) {
    BSTR b = SysAllocString(u"Hello, world");
    ASSERT_TRUE(SysReAllocString(&b, b + 7));
    EXPECT_EQ(TextOf(b), u"world");
    ASSERT_TRUE(SysReAllocStringLen(&b, b + 1, 3));
    EXPECT_EQ(TextOf(b), u"orl");
    // No text: the old text is kept as far as it reaches, the rest zeroed.
    ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 5));
    EXPECT_EQ(TextOf(b), (std::u16string{u'o', u'r', u'l', 0, 0}));
    ASSERT_TRUE(SysReAllocStringLen(&b, nullptr, 2));
    EXPECT_EQ(TextOf(b), u"or");
    // A null text frees the string.
    ASSERT_TRUE(SysReAllocString(&b, nullptr));
    EXPECT_EQ(b, nullptr);
    ASSERT_TRUE(SysReAllocString(&b, u"again"));
    EXPECT_EQ(TextOf(b), u"again");
    SysFreeString(b);
    EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
    EXPECT_FALSE(SysReAllocStringLen(nullptr, u"x", 1));
}

} // namespace
