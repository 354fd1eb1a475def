// The escaping of the caller's values in the add-record document: "&", "<"
// and ">" become "&amp;", "&lt;" and "&gt;". Nothing else is replaced:
// quotes, apostrophes, control characters and characters outside ASCII pass
// unchanged, and an entity the caller wrote is escaped once more.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvemailadd {

// The length of text once escaped.
size_t EscapedLength(std::u16string_view text);

// Appends text, escaped, to out.
void AppendEscaped(std::u16string& out, std::u16string_view text);

// text, escaped, as a new string (may throw std::bad_alloc).
std::u16string XmlEscaped(std::u16string_view text);

} // namespace kvemailadd
