// A component in miniature, loaded with dlopen by the platform tests. It
// links the shared platform library as every component does, so the handles
// it is given, the last error it sets and the store transaction it joins are
// those of the program that loaded it.
#include <errhandlingapi.h>
#include <winreg.h>

extern "C" {

// Reads a value through a key handle that the loading program opened.
LSTATUS ModuleQueryValue(HKEY key, LPCSTR name, LPBYTE data, LPDWORD size) {
    return RegQueryValueExA(key, name, nullptr, nullptr, data, size);
}

void ModuleSetLastError(DWORD code) {
    SetLastError(code);
}

DWORD ModuleGetLastError() {
    return GetLastError();
}

// Writes HKLM\path value `name` as a string through keys of its own.
LSTATUS ModuleSetString(LPCSTR path, LPCSTR name, LPCSTR text, DWORD size) {
    HKEY key = nullptr;
    LSTATUS err =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (err != ERROR_SUCCESS)
        return err;
    err = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
    RegCloseKey(key);
    return err;
}

} // extern "C"
