// When a repeating alert stops: after a number of repeats when the caller's
// stop text is a number, on a date otherwise.
//
// A text is a number when it is, in this order: optional blanks (space, tab,
// line feed, vertical tab, form feed, carriage return), an optional "+" or
// "-", decimal digits with an optional "." among or before or after them (at
// least one digit), an optional exponent ("e" or "E", an optional sign, at
// least one digit), optional blanks; and its value lies within the range of
// a double. Digits are ASCII only; there are no thousands separators,
// currency signs, hexadecimal or octal forms, parentheses or trailing signs,
// and no "inf" or "nan". This is what a number conversion accepts under the
// C locale for the whole text.
#pragma once

#include <windef.h>

#include <optional>
#include <string_view>

#include "vb_error.h"

namespace kvemailadd {

// The value of a numeric text, or nothing when the text is not numeric.
std::optional<double> NumericValue(std::u16string_view text);

// value rounded to the nearest integer, a half to the even neighbour, as a
// 16-bit integer; the overflow error outside -32768 to 32767.
VbError RoundToShort(double value, SHORT& result);

} // namespace kvemailadd
