// The product registry key HKEY_LOCAL_MACHINE\SOFTWARE\Dalvorn\Korvane\5 and
// its string values.
#pragma once

#include <string>

#include <winreg.h>

namespace dbadmin {

inline constexpr const char* kProductKey = "SOFTWARE\\Dalvorn\\Korvane\\5";

// An empty subkey means the version key itself. 0 when written, -1 otherwise;
// then status, when given, receives the failing registry call's result.
int WriteProductSetting(const std::string& subkey, const std::string& valueName,
                        const std::string& value, LSTATUS* status = nullptr);
// The value's text, "" when it cannot be read.
std::string ReadProductSetting(const std::string& subkey, const std::string& valueName);

} // namespace dbadmin
