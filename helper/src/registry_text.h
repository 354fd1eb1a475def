// Reading one registry value as text for KVRegRead: string values as their
// text, 32-bit numbers as signed decimal; other types are not supported.
#pragma once

#include <string>

#include <winerror.h>

namespace kvhelper {

struct RegistryText {
    HRESULT status = S_OK;
    // The description for the error-info record, or nullptr when none is
    // set. An unsupported type other than REG_BINARY sets one with S_OK.
    const char* errorText = nullptr;
    // The value's text in the ANSI code page (meaningful when status is S_OK).
    std::string text;
};

// Reads value `valueName` ("" for the default value) of key `key`. The root
// must be one of "HKCU", "HKLM", "HKCR", "HKU", compared exactly; it is only
// checked, and the key is always read below HKEY_LOCAL_MACHINE.
RegistryText ReadRegistryText(const std::string& root, const std::string& key,
                              const std::string& valueName);

} // namespace kvhelper
