// Machine facts from the registry.
#include "sysinfo/machine_values.h"

#include <cstring>

#include <kvwin/reg_key.h>
#include <kvwin/reg_value.h>
#include <winreg.h>

namespace kvwin {

namespace {

// Reads a value's type and bytes.
DWORD ReadMachineValue(const char* keyPath, const char* valueName, DWORD* type, std::string* data) {
    RegKey key;
    LONG err = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, key.out());
    if (err == ERROR_SUCCESS)
        err = ReadRegValue(key.get(), valueName, type, data);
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
