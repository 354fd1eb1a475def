// Full key names on the command line and in export files: a root (HKLM,
// HKEY_LOCAL_MACHINE, HKCU, HKCR, HKU and their long names, any case)
// optionally followed by a backslash and a subkey path.
#pragma once

#include <string>

#include <winreg.h>

namespace kvwin::tool {

struct KeyName {
    HKEY root = nullptr;
    std::string rootName; // the long name
    std::string subkey;   // "" for the root itself
    std::string Full() const { return subkey.empty() ? rootName : rootName + "\\" + subkey; }
};

// False when the name does not start with a known root.
bool ParseKeyName(const std::string& text, KeyName* out);

} // namespace kvwin::tool
