// A component in miniature, loaded with dlopen by the platform tests. It
// links the shared platform library as every component does, so the handles
// it is given, the last error it sets and the store transaction it joins are
// those of the program that loaded it.
#include <cstdio>

#include <errhandlingapi.h>
#include <winreg.h>

namespace {

// A key the module keeps open until the process exits, as a component's
// static object may: when the process exits, its destructor writes one more
// value and closes the key, after the static objects that were made after it
// are gone. It reports both results on standard output.
class KeyHeldUntilExit {
  public:
    ~KeyHeldUntilExit() {
        if (key == nullptr)
            return;
        const char text[] = "written at exit";
        LSTATUS set = RegSetValueExA(key, "AtExit", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                     sizeof(text));
        LSTATUS closed = RegCloseKey(key);
        std::printf("at exit: set %ld, close %ld\n", static_cast<long>(set),
                    static_cast<long>(closed));
    }

    HKEY key = nullptr;
};

KeyHeldUntilExit heldKey;

} // namespace

extern "C" {

// Creates HKLM\path and keeps it open until the process exits.
LSTATUS ModuleHoldKeyUntilExit(LPCSTR path) {
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE, nullptr,
                           &heldKey.key, nullptr);
}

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
