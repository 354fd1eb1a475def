// Automation dates and broken-down time: the calendar of VarUdateFromDate
// for code that formats or reads dates with the C library (strftime).
//
// An automation date counts days since 30 December 1899 (proleptic
// Gregorian calendar); its fraction is the time of day, counted forward
// from the day's start also for the negative dates before 1900 (-1.25 is
// 29 December 1899 06:00). Valid from 1 January 100 to 31 December 9999.
#pragma once

#include <ctime>

#include <wtypes.h>

namespace kvwin {

inline constexpr DATE kMinAutomationDate = -657434.0; // 1 January 100
inline constexpr DATE kMaxAutomationDate = 2958465.0; // 31 December 9999

// The date as local broken-down time, rounded to the nearest second, with
// tm_wday and tm_yday filled and tm_isdst 0 (no time-zone conversion).
// False when the date lies outside the valid range (or is not a number).
bool AutomationDateToTm(DATE date, std::tm* out);

// The automation date of tm_year/tm_mon/tm_mday tm_hour:tm_min:tm_sec
// (fields outside their usual range roll over, as mktime's do; tm_wday,
// tm_yday and tm_isdst are not read). False when the result lies outside
// the valid range.
bool TmToAutomationDate(const std::tm& tm, DATE* out);

// Automation dates on a continuous day line, for adding times: the same
// number from 30 December 1899 on, while before it the time of day counts
// forward (-1.25, 29 December 06:00, is -0.75 on the line). Adding
// seconds / 86400 on the line and converting back moves a date across
// midnight and across 30 December 1899 correctly.
double AutomationDateToLinearDays(DATE date);
DATE LinearDaysToAutomationDate(double days);

} // namespace kvwin
