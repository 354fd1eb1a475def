// The time zone of this computer: the process's zone (TZ, else
// /etc/localtime, else UTC) under its Windows name.
#pragma once

#include "minwinbase.h"
#include "windef.h"

struct TIME_ZONE_INFORMATION {
    LONG Bias; // minutes to add to local standard time for UTC
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION* PTIME_ZONE_INFORMATION;
typedef TIME_ZONE_INFORMATION* LPTIME_ZONE_INFORMATION;

#define TIME_ZONE_ID_UNKNOWN 0
#define TIME_ZONE_ID_STANDARD 1
#define TIME_ZONE_ID_DAYLIGHT 2
#define TIME_ZONE_ID_INVALID ((DWORD)0xFFFFFFFF)

extern "C" {
// StandardName is the zone's Windows identifier ("Eastern Standard Time"),
// the name its key under HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion\
// Time Zones carries as "Std"; DaylightName the same with "Daylight" for
// "Standard". Bias is the standard offset west of UTC in minutes. The
// transition dates are left zero. A zone that has no Windows name reads as
// "UTC".
DWORD WINAPI GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation);
}
