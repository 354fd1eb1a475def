// How Execute words a failing call: its description (from the error info
// the call left, or the system's text for its HRESULT) and the details of a
// step report, "description (0xHHHHHHHH)".
#pragma once

#include <windef.h>

#include <string>
#include <string_view>

namespace kvemailadd {

// The description of the failure hr of the call just made: the error info
// it set on this thread, or when it set none, the system's text for hr.
// Takes the thread's error info.
std::u16string CallFailureDescription(HRESULT hr);

// The system's text for hr without its line end.
std::u16string SystemErrorText(HRESULT hr);

// description, " (0x", number in upper-case hexadecimal without leading
// zeros (a negative number as its 32-bit two's complement), ")".
std::u16string FailureDetails(std::u16string_view description, LONG number);

// number in decimal, with a minus sign when negative.
std::u16string DecimalNumber(LONG number);

} // namespace kvemailadd
