// The numeric test of the stop rule and its rounding to a 16-bit count.
#include <gtest/gtest.h>

#include <optional>

#include "stop_rule.h"
#include "text_helpers.h"

namespace kvemailadd {
namespace {

struct NumericCase {
    std::u16string text;
    std::optional<double> value;
};

TEST(StopRuleTest, NumericTextsAreSignDigitsPointExponentAndBlanks) {
    const NumericCase cases[] = {
        {u"0", 0.0},
        {u"42", 42.0},
        {u"+7", 7.0},
        {u"-3", -3.0},
        {u"1.5", 1.5},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"1e3", 1000.0},
        {u"2.5E-1", 0.25},
        {u"1e+2", 100.0},
        {u"  12\t", 12.0},
        {u"\r\n 3 \v\f", 3.0},
        {u"007", 7.0},
        {u"1e-400", 0.0},
        {u"0.000e99999", 0.0},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u".", std::nullopt},
        {u"+", std::nullopt},
        {u"-.", std::nullopt},
        {u"1e", std::nullopt},
        {u"1e+", std::nullopt},
        {u"e5", std::nullopt},
        {u"1 2", std::nullopt},
        {u"- 1", std::nullopt},
        {u"1-", std::nullopt},
        {u"(1)", std::nullopt},
        {u"1,000", std::nullopt},
        {u"1,5", std::nullopt},
        {u"$5", std::nullopt},
        {u"&H10", std::nullopt},
        {u"0x10", std::nullopt},
        {u"1D2", std::nullopt},
        {u"inf", std::nullopt},
        {u"nan", std::nullopt},
        {u"1e400", std::nullopt},
        {u"12/31/2027", std::nullopt},
        {u"\uFF11", std::nullopt},
        {u"\u00A01", std::nullopt},
        {std::u16string(u"1\0", 2), std::nullopt},
    };
    for (const NumericCase& c : cases) {
        SCOPED_TRACE(test::Shown(c.text));
        EXPECT_EQ(NumericValue(c.text), c.value);
    }
}

struct RoundCase {
    double value;
    VbError error;
    SHORT rounded;
};

TEST(StopRuleTest, RoundsToTheNearestIntegerWithHalvesToEvenWithin16Bits) {
    const RoundCase cases[] = {
        {0.4, VbError::None, 0},           {0.5, VbError::None, 0},
        {0.6, VbError::None, 1},           {1.5, VbError::None, 2},
        {2.5, VbError::None, 2},           {-0.5, VbError::None, 0},
        {-1.5, VbError::None, -2},         {-2.5, VbError::None, -2},
        {-3.0, VbError::None, -3},         {32767.0, VbError::None, 32767},
        {32767.49, VbError::None, 32767},  {32767.5, VbError::Overflow, 0},
        {-32768.5, VbError::None, -32768}, {-32768.51, VbError::Overflow, 0},
        {40000.0, VbError::Overflow, 0},   {1e300, VbError::Overflow, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.value);
        SHORT rounded = 0;
        EXPECT_EQ(RoundToShort(c.value, rounded), c.error);
        if (c.error == VbError::None)
            EXPECT_EQ(rounded, c.rounded);
    }
}

} // namespace
} // namespace kvemailadd
