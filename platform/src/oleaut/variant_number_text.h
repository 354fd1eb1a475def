// Text forms of numbers and dates for variant coercion, under the C locale:
// reading a number or a date from an automation string, and writing one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <wtypes.h>

namespace kvwin::oleaut {

// A number read from text: exact when the text is a whole number that fits
// 64 bits, else a double.
struct ParsedNumber {
    enum class Form { Signed, Unsigned, Real } form = Form::Signed;
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0; // Form::Unsigned: above INT64_MAX
    double realValue = 0;
};

enum class ParseResult { Ok, NotANumber, OutOfRange };

// [blanks][sign]digits[.digits][e[sign]digits][blanks], or with the digits
// only after the point.
ParseResult ParseNumberText(std::u16string_view text, ParsedNumber* out);

// "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss]" or "hh:mm[:ss]" with surrounding
// blanks. OutOfRange for a well-formed date before the year 100.
ParseResult ParseDateText(std::u16string_view text, DATE* out);

// "True" or "False" in any case, with surrounding blanks.
bool ParseBoolText(std::u16string_view text, bool* out);

std::string FormatReal(double value, int significantDigits);
std::string FormatCurrency(int64_t scaled);
// "yyyy-mm-dd hh:mm:ss"; only the date at midnight, only the time on day 0.
// Empty when the date is out of range.
std::string FormatDate(DATE value);

} // namespace kvwin::oleaut
