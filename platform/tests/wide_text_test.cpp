// The 16-bit text helpers: lengths stop at the first NUL (and at a limit),
// comparison orders units as unsigned 16-bit numbers, copies keep embedded
// NULs when given a length, and a null pointer is the empty text.
#include <gtest/gtest.h>

#include <kvwin/wide_text.h>
#include <wtypesbase.h>

namespace {

using kvwin::WideCompare;
using kvwin::WideLength;
using kvwin::WideString;

TEST(WideTextTest, OlestrMakesSixteenBitLiterals) {
    static_assert(sizeof(OLECHAR) == 2);
    LPCOLESTR text = OLESTR("K\u00e9y");
    EXPECT_EQ(WideLength(text), 3u);
    EXPECT_EQ(text[1], 0x00e9);
}

TEST(WideTextTest, LengthsStopAtTheFirstNulOrTheLimit) {
    const char16_t embedded[] = {u'a', u'b', 0, u'c', 0};
    struct Row {
        const char16_t* text;
        size_t limit;
        size_t length;
        size_t bounded;
    };
    const Row rows[] = {
        {nullptr, 5, 0, 0}, {u"", 5, 0, 0},      {u"abc", 5, 3, 3},          {u"abc", 2, 3, 2},
        {u"abc", 0, 3, 0},  {embedded, 5, 2, 2}, {u"\xffff\xd800", 9, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        EXPECT_EQ(WideLength(row.text), row.length);
        EXPECT_EQ(WideLength(row.text, row.limit), row.bounded);
    }
}

TEST(WideTextTest, CompareOrdersUnitsAsUnsignedNumbers) {
    struct Row {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    const Row rows[] = {
        {u"abc", u"abc", 0},  {nullptr, u"", 0},    {nullptr, u"a", -1},
        {u"ab", u"abc", -1},  {u"abd", u"abc", 1},  {u"B", u"a", -1},
        {u"\xffff", u"a", 1}, {u"\x00e9", u"z", 1}, {u"a", nullptr, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        int result = WideCompare(row.a, row.b);
        EXPECT_EQ((result > 0) - (result < 0), row.sign);
    }
}

TEST(WideTextTest, CopiesKeepWhatTheyAreGiven) {
    const char16_t embedded[] = {u'a', 0, u'b'};
    EXPECT_EQ(WideString(u"text"), u"text");
    EXPECT_EQ(WideString(nullptr), u"");
    EXPECT_EQ(WideString(embedded), u"a");
    EXPECT_EQ(WideString(embedded, 3), std::u16string(embedded, 3));
    EXPECT_EQ(WideString(embedded, 3).size(), 3u);
    EXPECT_EQ(WideString(nullptr, 4), u"");
}

} // namespace
