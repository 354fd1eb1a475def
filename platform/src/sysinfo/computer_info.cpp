// GetComputerNameA and GetACP, read where Windows keeps them.
#include <cstring>
#include <string>

#include "sysinfo/machine_values.h"
#include <errhandlingapi.h>
#include <kvwin/machine_keys.h>
#include <winbase.h>
#include <winnls.h>

namespace {
constexpr UINT kDefaultCodePage = 1252;
}

extern "C" BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
    if (nSize == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name;
    if (DWORD err =
            kvwin::ReadMachineString(kvwin::kComputerNameKey, kvwin::kComputerNameValue, &name)) {
        SetLastError(err);
        return FALSE;
    }
    DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (lpBuffer == nullptr || *nSize < needed) {
        *nSize = needed;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(lpBuffer, name.c_str(), needed);
    *nSize = needed - 1;
    return TRUE;
}

extern "C" UINT WINAPI GetACP(void) {
    std::string text;
    if (kvwin::ReadMachineString(kvwin::kCodePageKey, kvwin::kAcpValue, &text) != ERROR_SUCCESS)
        return kDefaultCodePage;
    UINT value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > 65535)
            return kDefaultCodePage;
        value = value * 10 + static_cast<UINT>(c - '0');
    }
    return value == 0 || value > 65535 ? kDefaultCodePage : value;
}
