// GetSysTzInfo: the registry's key name of the current time zone, found by
// the zone's standard name among the "Std" values of the Time Zones keys,
// and its offset east of UTC in minutes.
#include <cstring>
#include <string>

#include "operations/kv_operations.h"
#include <kvwin/reg_key.h>
#include <kvwin/wide_text.h>
#include <stringapiset.h>
#include <timezoneapi.h>
#include <winreg.h>

namespace {

constexpr const char* kTimeZonesKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";
constexpr const char* kStandardNameValue = "Std";
// Subkey names of up to 254 characters and "Std" values of up to 255
// bytes, terminator included.
constexpr DWORD kNameBuffer = 255;
constexpr DWORD kValueBuffer = 255;

// A "Std" value as 16-bit text up to its first NUL, as the wide registry
// call reads it: through the machine's ANSI code page.
std::u16string ValueText(const char* bytes, DWORD size) {
    size_t length = strnlen(bytes, size);
    if (length == 0)
        return std::u16string();
    int units = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), nullptr, 0);
    std::u16string out(units > 0 ? static_cast<size_t>(units) : 0, u'\0');
    if (units > 0)
        MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), out.data(), units);
    return out;
}

} // namespace

extern "C" INT GetSysTzInfo(char* strZoneKeyName, INT* intUtcOffsetMinutes) {
    if (strZoneKeyName == nullptr || intUtcOffsetMinutes == nullptr)
        return 0;
    TIME_ZONE_INFORMATION zone{};
    if (GetTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID)
        return 0;
    const std::u16string standardName(
        zone.StandardName, kvwin::WideLength(zone.StandardName, std::size(zone.StandardName)));

    kvwin::RegKey zones;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTimeZonesKey, 0, KEY_READ, zones.out()) != ERROR_SUCCESS)
        return 0;
    for (DWORD index = 0;; ++index) {
        char name[kNameBuffer] = {};
        DWORD nameLength = kNameBuffer;
        if (RegEnumKeyExA(zones.get(), index, name, &nameLength, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            return 0;
        kvwin::RegKey zoneKey;
        if (RegOpenKeyExA(zones.get(), name, 0, KEY_READ, zoneKey.out()) != ERROR_SUCCESS)
            continue;
        char value[kValueBuffer] = {};
        DWORD valueSize = kValueBuffer;
        if (RegQueryValueExA(zoneKey.get(), kStandardNameValue, nullptr, nullptr,
                             reinterpret_cast<LPBYTE>(value), &valueSize) != ERROR_SUCCESS)
            return 0;
        if (ValueText(value, valueSize) == standardName) {
            std::memcpy(strZoneKeyName, name, nameLength + 1);
            *intUtcOffsetMinutes = -zone.Bias;
            return 1;
        }
    }
}
