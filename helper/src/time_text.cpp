// KVGetTime's formatting. The current time goes through the platform's
// clock; a caller's date is converted with the automation-date rules and
// formatted without any time-zone conversion.
#include "time_text.h"

#include <cmath>
#include <ctime>

#include <kvwin/automation_date.h>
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

// Automation dates before day 0 count their fraction forward from the start
// of the (negative) day: -1.25 is 29 December 1899 06:00. On the continuous
// scale that time is -0.75.
double ToContinuousDays(DATE date) {
    if (date >= 0.0)
        return date;
    double day = std::trunc(date);
    return day - (date - day);
}

DATE FromContinuousDays(double days) {
    if (days >= 0.0)
        return days;
    double day = std::floor(days);
    return day - (days - day);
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

DATE ShiftAutomationDate(DATE date, LONG seconds) {
    return FromContinuousDays(ToContinuousDays(date) + seconds / kSecondsPerDay);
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
