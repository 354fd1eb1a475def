// The numeric test and the rounding of the stop rule.
#include "stop_rule.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace kvemailadd {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The parts of a number in its text, as far as the range check needs them.
struct NumberShape {
    bool nonZeroDigit = false;
    // Digits before the point, after leading zeros.
    long integerDigits = 0;
    // Zeros after the point before the first non-zero digit, when the
    // integer part is zero.
    long leadingFractionZeros = 0;
    long exponent = 0;
};

// Checks the grammar of the trimmed text and copies it as ASCII into ascii.
bool ReadNumber(std::u16string_view text, std::string& ascii, NumberShape& shape) {
    size_t i = 0;
    auto take = [&] { ascii.push_back(static_cast<char>(text[i++])); };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        take();
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (text[i] != u'0')
            shape.nonZeroDigit = true;
        if (shape.nonZeroDigit)
            ++shape.integerDigits;
        take();
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        take();
        while (i < text.size() && IsDigit(text[i])) {
            if (text[i] != u'0')
                shape.nonZeroDigit = true;
            else if (!shape.nonZeroDigit)
                ++shape.leadingFractionZeros;
            take();
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        take();
        bool negative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            negative = text[i] == u'-';
            take();
        }
        size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            // Far beyond any double's range; saturate instead of overflowing.
            if (shape.exponent < 100000)
                shape.exponent = shape.exponent * 10 + (text[i] - u'0');
            take();
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
        if (negative)
            shape.exponent = -shape.exponent;
    }
    return i == text.size();
}

} // namespace

std::optional<double> NumericValue(std::u16string_view text) {
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    text = text.substr(first, last - first);

    std::string ascii;
    NumberShape shape;
    if (!ReadNumber(text, ascii, shape))
        return std::nullopt;

    // from_chars takes no "+".
    const char* begin = ascii.data();
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(begin, ascii.data() + ascii.size(), value, std::chars_format::general);
    if (ec == std::errc() && end == ascii.data() + ascii.size())
        return value;
    if (ec != std::errc::result_out_of_range || end != ascii.data() + ascii.size())
        return std::nullopt;
    // Out of range: too large for a double is no number; too small is zero.
    const long magnitude = shape.integerDigits > 0 ? shape.integerDigits + shape.exponent
                                                   : shape.exponent - shape.leadingFractionZeros;
    if (magnitude > 0)
        return std::nullopt;
    return ascii[0] == '-' ? -0.0 : 0.0;
}

VbError RoundToShort(double value, SHORT& result) {
    // Rounded here, not through the floating-point environment, so that
    // no rounding mode a host program sets changes the result.
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1.0;
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return VbError::Overflow;
    result = static_cast<SHORT>(rounded);
    return VbError::None;
}

} // namespace kvemailadd
