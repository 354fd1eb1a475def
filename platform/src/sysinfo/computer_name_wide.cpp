// GetComputerNameW: the computer name through the ANSI code page.
#include <errhandlingapi.h>
#include <stringapiset.h>
#include <winbase.h>

extern "C" BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
    if (nSize == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char narrow[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD narrowSize = sizeof(narrow);
    if (!GetComputerNameA(narrow, &narrowSize))
        return FALSE;
    WCHAR wide[MAX_COMPUTERNAME_LENGTH + 1] = {};
    int units = MultiByteToWideChar(CP_ACP, 0, narrow, -1, wide, MAX_COMPUTERNAME_LENGTH + 1);
    if (units <= 0)
        return FALSE;
    auto needed = static_cast<DWORD>(units);
    if (lpBuffer == nullptr || *nSize < needed) {
        *nSize = needed;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    for (DWORD i = 0; i < needed; ++i)
        lpBuffer[i] = wide[i];
    *nSize = needed - 1;
    return TRUE;
}
