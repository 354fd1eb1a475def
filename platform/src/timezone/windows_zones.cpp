// The process's zone and its Windows name, through ICU.
#include "timezone/windows_zones.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include <set>

#include <unicode/ucal.h>
#include <unicode/uenum.h>

namespace kvwin::timezone {

namespace {

constexpr std::string_view kZoneInfoDir = "zoneinfo/";

// The part after ".../zoneinfo/", or the whole text.
std::string AfterZoneInfo(const std::string& path) {
    size_t at = path.rfind(kZoneInfoDir);
    return at == std::string::npos ? path : path.substr(at + kZoneInfoDir.size());
}

std::u16string Utf16Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

std::string ProcessZoneId() {
    if (const char* tz = std::getenv("TZ")) {
        std::string id(tz);
        if (!id.empty() && id[0] == ':')
            id.erase(0, 1);
        return id.empty() ? "UTC" : AfterZoneInfo(id);
    }
    char target[PATH_MAX] = {};
    ssize_t n = readlink("/etc/localtime", target, sizeof(target) - 1);
    if (n <= 0)
        return "UTC";
    return AfterZoneInfo(std::string(target, static_cast<size_t>(n)));
}

std::u16string WindowsZoneOf(const std::string& ianaId) {
    std::u16string id = Utf16Ascii(ianaId);
    UChar windows[128] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucal_getWindowsTimeZoneID(reinterpret_cast<const UChar*>(id.c_str()),
                                               static_cast<int32_t>(id.size()), windows,
                                               sizeof(windows) / sizeof(windows[0]), &status);
    if (U_FAILURE(status) || length <= 0)
        return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(windows), static_cast<size_t>(length));
}

bool ZoneOffsets(const std::string& ianaId, int* standardMinutes, int* daylightMinutes,
                 bool* inDaylightNow) {
    std::u16string id = Utf16Ascii(ianaId);
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* cal = ucal_open(reinterpret_cast<const UChar*>(id.c_str()),
                               static_cast<int32_t>(id.size()), "en_US", UCAL_GREGORIAN, &status);
    if (U_FAILURE(status))
        return false;
    int32_t rawMs = ucal_get(cal, UCAL_ZONE_OFFSET, &status);
    UErrorCode dstStatus = U_ZERO_ERROR;
    int32_t savings = ucal_getDSTSavings(reinterpret_cast<const UChar*>(id.c_str()), &dstStatus);
    UBool now = ucal_inDaylightTime(cal, &status);
    ucal_close(cal);
    if (U_FAILURE(status))
        return false;
    *standardMinutes = rawMs / 60000;
    *daylightMinutes = U_SUCCESS(dstStatus) ? savings / 60000 : 0;
    *inDaylightNow = now != 0;
    return true;
}

std::vector<std::string> AllWindowsZones() {
    std::set<std::string> names;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration* zones = ucal_openTimeZones(&status);
    if (U_FAILURE(status))
        return {};
    int32_t length = 0;
    while (const char* id = uenum_next(zones, &length, &status)) {
        if (U_FAILURE(status))
            break;
        std::u16string windows = WindowsZoneOf(std::string(id, static_cast<size_t>(length)));
        if (!windows.empty())
            names.insert(std::string(windows.begin(), windows.end()));
    }
    uenum_close(zones);
    return std::vector<std::string>(names.begin(), names.end());
}

} // namespace kvwin::timezone
