// UTF-8 to and from UTF-16, with Windows' handling of invalid input.
#pragma once

#include <string>
#include <string_view>

namespace kvwin::text {

// Each maximal invalid subsequence (overlong forms, surrogates, values past
// U+10FFFF, cut-short sequences) reads as one U+FFFD, or, when strict,
// fails the conversion.
bool DecodeUtf8(std::string_view bytes, bool strict, std::u16string* out);

// Surrogate pairs become 4-byte sequences; a lone surrogate becomes U+FFFD,
// or, when strict, fails.
bool EncodeUtf8(std::u16string_view units, bool strict, std::string* out);

} // namespace kvwin::text
