// GetOSVersion: a code for the Windows version of the NT family (4 for
// NT 4.0, 5 for 2000, 6 for XP, 7 for Server 2003), 0 for anything else.
#include "operations/kv_operations.h"
#include <sysinfoapi.h>

namespace {

struct VersionCode {
    DWORD major;
    DWORD minor;
    INT code;
};

constexpr VersionCode kVersionCodes[] = {{4, 0, 4}, {5, 0, 5}, {5, 1, 6}, {5, 2, 7}};

} // namespace

extern "C" INT GetOSVersion(void) {
    OSVERSIONINFOEXA extended{};
    extended.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    auto* record = reinterpret_cast<OSVERSIONINFOA*>(&extended);
    if (!GetVersionExA(record)) {
        OSVERSIONINFOA basic{};
        basic.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(&basic))
            return 0;
        extended.dwMajorVersion = basic.dwMajorVersion;
        extended.dwMinorVersion = basic.dwMinorVersion;
        extended.dwPlatformId = basic.dwPlatformId;
    }
    if (extended.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return 0;
    for (const VersionCode& v : kVersionCodes) {
        if (v.major == extended.dwMajorVersion && v.minor == extended.dwMinorVersion)
            return v.code;
    }
    return 0;
}
