// KVRegRead's registry access. The root name is validated but not used: the
// pages pass names of keys below HKEY_LOCAL_MACHINE whichever root they give.
#include "registry_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "error_texts.h"
#include "scoped_reg_key.h"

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
std::string StringData(const std::vector<BYTE>& data, DWORD size) {
    const char* chars = reinterpret_cast<const char*>(data.data());
    return std::string(chars, strnlen(chars, size));
}

// A 32-bit number as the "%d" conversion prints it. Shorter data is read as
// if padded with zero bytes; only the first four bytes count.
std::string DwordData(const std::vector<BYTE>& data, DWORD size) {
    DWORD value = 0;
    std::memcpy(&value, data.data(), size < sizeof(value) ? size : sizeof(value));
    char text[16];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    return text;
}

} // namespace

RegistryText ReadRegistryText(const std::string& root, const std::string& key,
                              const std::string& valueName) {
    if (!IsKnownRoot(root))
        return Failure(E_FAIL, kInvalidRootText);
    ScopedRegKey regKey;
    if (regKey.OpenMachineKey(key.c_str(), KEY_QUERY_VALUE) != ERROR_SUCCESS)
        return Failure(DISP_E_EXCEPTION, kKeyOpenText);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(regKey.get(), valueName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return Failure(DISP_E_EXCEPTION, kKeyOpenText);
    if (type == REG_BINARY)
        return Failure(DISP_E_EXCEPTION, kTypeNotSupportedText);
    if (type != REG_SZ && type != REG_DWORD) {
        RegistryText result;
        result.errorText = kTypeNotSupportedText;
        return result;
    }
    // One byte more than reported, for the terminator of a string that lacks one.
    std::vector<BYTE> data(static_cast<size_t>(size) + 1, 0);
    // A value rewritten between the two queries may have grown: read it as
    // a value that cannot be queried rather than in part.
    if (RegQueryValueExA(regKey.get(), valueName.c_str(), nullptr, &type, data.data(), &size) !=
        ERROR_SUCCESS)
        return Failure(DISP_E_EXCEPTION, kKeyOpenText);
    if (type == REG_SZ)
        return Text(StringData(data, size));
    if (type == REG_DWORD)
        return Text(DwordData(data, size));
    return Failure(DISP_E_EXCEPTION, kTypeNotSupportedText);
}

} // namespace kvhelper
