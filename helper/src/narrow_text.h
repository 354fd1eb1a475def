// Narrowing of registry names and time patterns: each 16-bit code unit from
// 0 to 255 becomes the byte of the same value. Such a text holds at most
// 1023 characters (a buffer of 1024 bytes with its terminator).
#pragma once

#include <string>

#include <wtypes.h>

namespace kvhelper {

inline constexpr size_t kMaxNarrowChars = 1023;

// The text of `text` up to its first NUL, narrowed byte for byte into *out.
// False, with *out untouched, when that text is longer than kMaxNarrowChars
// or holds a code unit above 255. A null BSTR reads as "".
bool NarrowBytewise(BSTR text, std::string* out);

} // namespace kvhelper
