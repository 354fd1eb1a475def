// The text form of a GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", in
// 8-bit and 16-bit text; used by the Co* functions and the registration
// code, which write GUIDs into registry key names.
#pragma once

#include <guiddef.h>

#include <optional>
#include <string>
#include <string_view>

namespace kvwin::com {

inline constexpr size_t kGuidTextLength = 38; // without the terminator

// Upper-case hex digits in braces.
std::string GuidToText(REFGUID guid);
// Exactly the 38 characters of the form above, hex digits of either case;
// anything else gives nothing.
std::optional<GUID> GuidFromText(std::string_view text);
std::optional<GUID> GuidFromText(std::u16string_view text);

} // namespace kvwin::com
