// GetVersionExA: the version record assembled from the registry values where
// Windows keeps it, plus the platform's own key for the platform identifier
// and the service-pack numbers.
#include <algorithm>
#include <cstring>
#include <string>

#include "sysinfo/machine_values.h"
#include <errhandlingapi.h>
#include <kvwin/ascii.h>
#include <kvwin/machine_keys.h>
#include <sysinfoapi.h>
#include <winreg.h>

static_assert(sizeof(OSVERSIONINFOA) == 148, "basic version record has the Windows size");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "extended version record has the Windows size");

namespace {

struct VersionRecord {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    DWORD platformId = 0;
    std::string csd;
    DWORD servicePackMajor = 0;
    DWORD servicePackMinor = 0;
    DWORD suiteMask = 0;
    DWORD productType = 0;
};

// Reads a decimal number from text at *pos; false when there is none or it
// does not fit.
bool ReadNumber(const std::string& text, size_t* pos, DWORD* out) {
    size_t start = *pos;
    unsigned long long value = 0;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[*pos] - '0');
        if (value > 0xffffffffull)
            return false;
        ++*pos;
    }
    *out = static_cast<DWORD>(value);
    return *pos > start;
}

// "major.minor" or, with withBuild, "major.minor.build" (the build optional).
bool ParseVersionText(const std::string& text, bool withBuild, VersionRecord* rec) {
    size_t pos = 0;
    if (!ReadNumber(text, &pos, &rec->major) || pos >= text.size() || text[pos] != '.')
        return false;
    ++pos;
    if (!ReadNumber(text, &pos, &rec->minor))
        return false;
    if (pos == text.size())
        return true;
    if (!withBuild || text[pos] != '.')
        return false;
    ++pos;
    return ReadNumber(text, &pos, &rec->build) && pos == text.size();
}

DWORD ProductTypeCode(const std::string& text) {
    if (kvwin::EqualsIgnoringAsciiCase(text, "WinNT"))
        return VER_NT_WORKSTATION;
    if (kvwin::EqualsIgnoringAsciiCase(text, "LanmanNT"))
        return VER_NT_DOMAIN_CONTROLLER;
    if (kvwin::EqualsIgnoringAsciiCase(text, "ServerNT"))
        return VER_NT_SERVER;
    return 0;
}

// An optional value: missing leaves *out as it is.
DWORD ReadOptionalDword(const char* key, const char* name, DWORD* out) {
    DWORD err = kvwin::ReadMachineDword(key, name, out);
    return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err;
}

DWORD ReadOptionalString(const char* key, const char* name, std::string* out) {
    DWORD err = kvwin::ReadMachineString(key, name, out);
    return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err;
}

DWORD ReadNtVersion(VersionRecord* rec) {
    std::string text;
    if (DWORD err = kvwin::ReadMachineString(kvwin::kNtCurrentVersionKey,
                                             kvwin::kCurrentVersionValue, &text))
        return err;
    if (!ParseVersionText(text, false, rec))
        return ERROR_INVALID_DATA;
    std::string build;
    if (DWORD err =
            ReadOptionalString(kvwin::kNtCurrentVersionKey, kvwin::kCurrentBuildValue, &build))
        return err;
    if (!build.empty()) {
        size_t pos = 0;
        if (!ReadNumber(build, &pos, &rec->build) || pos != build.size())
            return ERROR_INVALID_DATA;
    }
    if (DWORD err =
            ReadOptionalString(kvwin::kNtCurrentVersionKey, kvwin::kCsdVersionValue, &rec->csd))
        return err;
    std::string productType;
    if (DWORD err =
            ReadOptionalString(kvwin::kProductOptionsKey, kvwin::kProductTypeValue, &productType))
        return err;
    rec->productType = ProductTypeCode(productType);
    return ERROR_SUCCESS;
}

// Windows 95 family and Win32s: "major.minor.build" in VersionNumber. The 95
// family reports the version again in the high word of the build number.
DWORD ReadWindowsVersion(VersionRecord* rec) {
    std::string text;
    if (DWORD err = kvwin::ReadMachineString(kvwin::kWindowsCurrentVersionKey,
                                             kvwin::kVersionNumberValue, &text))
        return err;
    if (!ParseVersionText(text, true, rec) || rec->build > 0xffff)
        return ERROR_INVALID_DATA;
    if (rec->platformId == VER_PLATFORM_WIN32_WINDOWS)
        rec->build |= ((rec->major & 0xff) << 24) | ((rec->minor & 0xff) << 16);
    return ReadOptionalString(kvwin::kWindowsCurrentVersionKey, kvwin::kSubVersionValue, &rec->csd);
}

DWORD ReadVersionRecord(VersionRecord* rec) {
    if (DWORD err = kvwin::ReadMachineDword(kvwin::kPlatformVersionKey, kvwin::kPlatformIdValue,
                                            &rec->platformId))
        return err;
    DWORD err = ERROR_INVALID_DATA;
    switch (rec->platformId) {
    case VER_PLATFORM_WIN32_NT:
        err = ReadNtVersion(rec);
        break;
    case VER_PLATFORM_WIN32s:
    case VER_PLATFORM_WIN32_WINDOWS:
        err = ReadWindowsVersion(rec);
        break;
    default:
        break;
    }
    if (err != ERROR_SUCCESS)
        return err;
    const char* key = kvwin::kPlatformVersionKey;
    if ((err = ReadOptionalDword(key, kvwin::kServicePackMajorValue, &rec->servicePackMajor)))
        return err;
    if ((err = ReadOptionalDword(key, kvwin::kServicePackMinorValue, &rec->servicePackMinor)))
        return err;
    return ReadOptionalDword(key, kvwin::kSuiteMaskValue, &rec->suiteMask);
}

} // namespace

extern "C" BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    if (lpVersionInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = lpVersionInformation->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    VersionRecord rec;
    if (DWORD err = ReadVersionRecord(&rec)) {
        SetLastError(err);
        return FALSE;
    }
    OSVERSIONINFOA& info = *lpVersionInformation;
    info.dwMajorVersion = rec.major;
    info.dwMinorVersion = rec.minor;
    info.dwBuildNumber = rec.build;
    info.dwPlatformId = rec.platformId;
    std::memset(info.szCSDVersion, 0, sizeof(info.szCSDVersion));
    std::memcpy(info.szCSDVersion, rec.csd.data(),
                std::min(rec.csd.size(), sizeof(info.szCSDVersion) - 1));
    if (size == sizeof(OSVERSIONINFOEXA)) {
        auto& ex = *reinterpret_cast<OSVERSIONINFOEXA*>(lpVersionInformation);
        ex.wServicePackMajor = static_cast<WORD>(rec.servicePackMajor);
        ex.wServicePackMinor = static_cast<WORD>(rec.servicePackMinor);
        ex.wSuiteMask = static_cast<WORD>(rec.suiteMask);
        ex.wProductType = static_cast<BYTE>(rec.productType);
        ex.wReserved = 0;
    }
    return TRUE;
}
