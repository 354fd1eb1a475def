// KVRegRead's registry access. The root name is validated but not used: the
// pages pass names of keys below HKEY_LOCAL_MACHINE whichever root they give.
#include "registry_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <kvwin/reg_key.h>
#include <kvwin/reg_value.h>
#include <winreg.h>

#include "error_texts.h"

namespace kvhelper {

namespace {

constexpr const char* kRootNames[] = {"HKCU", "HKLM", "HKCR", "HKU"};

bool IsKnownRoot(const std::string& root) {
    for (const char* name : kRootNames) {
        if (root == name)
            return true;
    }
    return false;
}

RegistryText Failure(HRESULT status, const char* errorText) {
    RegistryText result;
    result.status = status;
    result.errorText = errorText;
    return result;
}

RegistryText Text(std::string text) {
    RegistryText result;
    result.text = std::move(text);
    return result;
}

// The string's text up to its first NUL byte; data without a terminator is
// taken whole.
std::string StringData(const std::string& data) {
    return std::string(data.c_str(), strnlen(data.data(), data.size()));
}

// A 32-bit number as the "%d" conversion prints it. Shorter data is read as
// if padded with zero bytes; only the first four bytes count.
std::string DwordData(const std::string& data) {
    DWORD value = 0;
    std::memcpy(&value, data.data(), std::min(data.size(), sizeof(value)));
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    return text;
}

} // namespace

RegistryText ReadRegistryText(const std::string& root, const std::string& key,
                              const std::string& valueName) {
    if (!IsKnownRoot(root))
        return Failure(E_FAIL, kInvalidRootText);
    kvwin::RegKey regKey;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, regKey.out()) !=
        ERROR_SUCCESS)
        return Failure(DISP_E_EXCEPTION, kKeyOpenText);
    // The whole value, however large, even while another writer changes it.
    DWORD type = 0;
    std::string data;
    if (kvwin::ReadRegValue(regKey.get(), valueName.c_str(), &type, &data) != ERROR_SUCCESS)
        return Failure(DISP_E_EXCEPTION, kKeyOpenText);
    switch (type) {
    case REG_SZ:
        return Text(StringData(data));
    case REG_DWORD:
        return Text(DwordData(data));
    case REG_BINARY:
        return Failure(DISP_E_EXCEPTION, kTypeNotSupportedText);
    default: {
        // Recorded, but the call succeeds with an empty text.
        RegistryText result;
        result.errorText = kTypeNotSupportedText;
        return result;
    }
    }
}

} // namespace kvhelper
