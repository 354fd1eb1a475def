// KVGetTime's formatting: the current time or a caller's automation date,
// shifted by a number of seconds and formatted with a strftime pattern.
#pragma once

#include <string>

#include <kvwin/automation_date.h>
#include <wtypes.h>

namespace kvhelper {

// The automation-date range that can be formatted: 1 January 100 to
// 31 December 9999 at midnight.
inline constexpr DATE kEarliestFormattedDate = kvwin::kMinAutomationDate;
inline constexpr DATE kLatestFormattedDate = kvwin::kMaxAutomationDate;

// The current local time plus `timeDelta` seconds, formatted into at most
// 1023 characters. Times before 1970 are formatted like any other; "" when
// the local-time conversion rejects the time (or the sum overflows) or the
// text does not fit.
std::string FormatCurrentTime(const std::string& pattern, LONG timeDelta);

// `date` plus `timeDelta` seconds, read as local time as it stands and
// formatted into at most 127 characters. "" outside the formatted range or
// when the text does not fit.
std::string FormatAutomationDate(const std::string& pattern, DATE date, LONG timeDelta);

} // namespace kvhelper
