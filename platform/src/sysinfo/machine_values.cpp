// Machine facts from the registry.
#include "sysinfo/machine_values.h"

#include <cstring>

#include <winreg.h>

namespace kvwin {

namespace {

// Reads a value's type and bytes; the key is closed before returning.
DWORD ReadMachineValue(const char* keyPath, const char* valueName, DWORD* type, std::string* data) {
    HKEY key = nullptr;
    LONG err = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key);
    if (err != ERROR_SUCCESS)
        return static_cast<DWORD>(err);
    DWORD size = 0;
    err = RegQueryValueExA(key, valueName, nullptr, type, nullptr, &size);
    if (err == ERROR_SUCCESS) {
        data->assign(size, '\0');
        err = RegQueryValueExA(key, valueName, nullptr, type,
                               reinterpret_cast<LPBYTE>(data->data()), &size);
        data->resize(size);
    }
    RegCloseKey(key);
    return static_cast<DWORD>(err);
}

} // namespace

DWORD ReadMachineString(const char* keyPath, const char* valueName, std::string* out) {
    DWORD type = 0;
    std::string data;
    if (DWORD err = ReadMachineValue(keyPath, valueName, &type, &data))
        return err;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_DATA;
    out->assign(data.c_str(), strnlen(data.data(), data.size()));
    return ERROR_SUCCESS;
}

DWORD ReadMachineDword(const char* keyPath, const char* valueName, DWORD* out) {
    DWORD type = 0;
    std::string data;
    if (DWORD err = ReadMachineValue(keyPath, valueName, &type, &data))
        return err;
    if (type != REG_DWORD || data.size() != sizeof(DWORD))
        return ERROR_INVALID_DATA;
    std::memcpy(out, data.data(), sizeof(DWORD));
    return ERROR_SUCCESS;
}

} // namespace kvwin
