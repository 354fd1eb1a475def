// Byte-for-byte widening and narrowing: the exported functions take and give
// single-byte text, the platform calls take 16-bit text. Each byte becomes
// the code unit of the same unsigned value (0xE9 is U+00E9) and back; no
// code page is applied.
#pragma once

#include <cstddef>
#include <string>

namespace kvops {

// The byte a code unit of 256 or more narrows to: it has no byte of its own.
inline constexpr char kUnnarrowable = '?';

// The text up to its NUL, widened; a null pointer is "".
std::u16string Widen(const char* text);
// At most `limit` bytes of the text, widened.
std::u16string Widen(const char* text, size_t limit);

// Narrows `text` with its terminating NUL into `out` (at least
// text.size() + 1 bytes).
void NarrowInto(const std::u16string& text, char* out);

} // namespace kvops
