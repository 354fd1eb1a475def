// Reading single machine facts from HKEY_LOCAL_MACHINE through the registry
// functions, for the system-information calls.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin {

// A REG_SZ or REG_EXPAND_SZ value as text, cut at its first zero byte.
// ERROR_FILE_NOT_FOUND when the key or value is missing, ERROR_INVALID_DATA
// when it has another type.
DWORD ReadMachineString(const char* keyPath, const char* valueName, std::string* out);

// A REG_DWORD value; ERROR_INVALID_DATA when it is not four bytes of that type.
DWORD ReadMachineDword(const char* keyPath, const char* valueName, DWORD* out);

} // namespace kvwin
