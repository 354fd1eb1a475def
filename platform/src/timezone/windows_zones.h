// Windows time-zone names from ICU's mapping of the IANA zones.
#pragma once

#include <string>
#include <vector>

namespace kvwin::timezone {

// The process's IANA zone: TZ (without a leading ':' or zoneinfo path),
// else the target of /etc/localtime, else "UTC".
std::string ProcessZoneId();

// The Windows name of an IANA zone ("" when ICU knows none).
std::u16string WindowsZoneOf(const std::string& ianaId);

// The standard offset of an IANA zone east of UTC in minutes, the minutes
// its daylight saving time adds (0 for none), and whether that is in force
// now.
bool ZoneOffsets(const std::string& ianaId, int* standardMinutes, int* daylightMinutes,
                 bool* inDaylightNow);

// Every Windows zone name that ICU maps an IANA zone to, sorted; ASCII.
std::vector<std::string> AllWindowsZones();

} // namespace kvwin::timezone
