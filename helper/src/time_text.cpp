// KVGetTime's formatting. The current time goes through the platform's
// clock; a caller's date is converted with the automation-date rules and
// formatted without any time-zone conversion.
#include "time_text.h"

#include <ctime>

#include <kvwin/clock.h>

namespace kvhelper {

namespace {

constexpr size_t kCurrentTimeBuffer = 1024;
constexpr size_t kUserDateBuffer = 128;
constexpr double kSecondsPerDay = 86400.0;

template <size_t N> std::string Format(const std::string& pattern, const struct tm& when) {
    char buffer[N];
    size_t length = strftime(buffer, sizeof(buffer), pattern.c_str(), &when);
    return std::string(buffer, length);
}

// `date` moved by `seconds`, counting across midnight and across the dates
// before 30 December 1899, whose fraction counts forward from the day's start.
DATE ShiftAutomationDate(DATE date, LONG seconds) {
    return kvwin::LinearDaysToAutomationDate(kvwin::AutomationDateToLinearDays(date) +
                                             seconds / kSecondsPerDay);
}

} // namespace

std::string FormatCurrentTime(const std::string& pattern, LONG timeDelta) {
    time_t when = 0;
    if (__builtin_add_overflow(WinTime(nullptr), static_cast<time_t>(timeDelta), &when))
        return "";
    struct tm local {};
    if (localtime_s(&local, &when) != 0)
        return "";
    return Format<kCurrentTimeBuffer>(pattern, local);
}

std::string FormatAutomationDate(const std::string& pattern, DATE date, LONG timeDelta) {
    DATE shifted = ShiftAutomationDate(date, timeDelta);
    // Written so that a NaN is outside the range too.
    if (!(shifted >= kEarliestFormattedDate && shifted <= kLatestFormattedDate))
        return "";
    struct tm when {};
    if (!kvwin::AutomationDateToTm(shifted, &when))
        return "";
    return Format<kUserDateBuffer>(pattern, when);
}

} // namespace kvhelper
