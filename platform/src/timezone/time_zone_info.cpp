// GetTimeZoneInformation: the process's zone under its Windows name, with
// its standard bias.
#include <cstring>
#include <string>

#include "timezone/windows_zones.h"
#include <timezoneapi.h>

namespace {

constexpr size_t kNameUnits = 32;

void CopyName(const std::u16string& name, WCHAR* out) {
    size_t units = name.size() < kNameUnits - 1 ? name.size() : kNameUnits - 1;
    std::memcpy(out, name.data(), units * sizeof(WCHAR));
    out[units] = u'\0';
}

// "Eastern Standard Time" -> "Eastern Daylight Time"; a name without
// "Standard" stays.
std::u16string DaylightNameOf(std::u16string name) {
    static constexpr std::u16string_view kStandard = u"Standard";
    size_t at = name.find(kStandard);
    if (at != std::u16string::npos)
        name.replace(at, kStandard.size(), u"Daylight");
    return name;
}

} // namespace

extern "C" DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
    if (lpTimeZoneInformation == nullptr)
        return TIME_ZONE_ID_INVALID;
    std::string zone = kvwin::timezone::ProcessZoneId();
    std::u16string windows = kvwin::timezone::WindowsZoneOf(zone);
    int standardMinutes = 0, daylightMinutes = 0;
    bool inDaylight = false;
    if (windows.empty() ||
        !kvwin::timezone::ZoneOffsets(zone, &standardMinutes, &daylightMinutes, &inDaylight)) {
        windows = u"UTC"; // as the C library, an unknown zone is UTC
        standardMinutes = daylightMinutes = 0;
        inDaylight = false;
    }
    std::memset(lpTimeZoneInformation, 0, sizeof(*lpTimeZoneInformation));
    lpTimeZoneInformation->Bias = -standardMinutes;
    CopyName(windows, lpTimeZoneInformation->StandardName);
    CopyName(DaylightNameOf(windows), lpTimeZoneInformation->DaylightName);
    lpTimeZoneInformation->DaylightBias = -daylightMinutes;
    if (daylightMinutes == 0)
        return TIME_ZONE_ID_UNKNOWN;
    return inDaylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}
