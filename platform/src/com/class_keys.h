// Reading the class registration under HKEY_CLASSES_ROOT: the default value
// of a key as text, and the ASCII conversions between the 16-bit names of
// COM and the 8-bit names of the registry.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <wtypes.h>

namespace kvwin::com {

// The default value of HKCR\path when it is a string (REG_SZ or
// REG_EXPAND_SZ), up to its first NUL; nothing when the key or value is
// missing or of another type.
std::optional<std::string> ReadClassesRootDefault(const std::string& path);

// The 16-bit name as 8-bit text when every code unit is ASCII.
std::optional<std::string> NarrowAscii(LPCOLESTR text);
// A CoTaskMemAlloc'd 16-bit copy, each byte widened as it stands.
LPOLESTR WidenToTaskMem(std::string_view text);

} // namespace kvwin::com
