// Reading a registry value as text into a buffer of a fixed size, as the
// host reads its settings: whatever the value's type, its bytes up to the
// first NUL. A value that does not fit the buffer with a terminator, or
// cannot be read, is missing.
#pragma once

#include <optional>
#include <string>

#include <winreg.h>

namespace kvmailbridge {

std::optional<std::string> ReadTextValue(HKEY key, const char* name, DWORD bufferSize);

} // namespace kvmailbridge
