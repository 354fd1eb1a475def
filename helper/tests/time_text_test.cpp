// KVGetTime's formatting: the current time from the platform's clock (fixed
// through KVWIN_CLOCK) in a chosen time zone, and automation dates with
// their calendar rules and range limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

#include "scoped_env.h"
#include "time_text.h"

namespace {

using kvhelper::FormatAutomationDate;
using kvhelper::FormatCurrentTime;
using kvhelper::test::ScopedEnv;

// 1 January 2000 23:30:00 UTC.
constexpr const char* kFixedClock = "946769400";
constexpr DATE kDay2000 = 36526.0; // 1 January 2000
constexpr double kSecond = 1.0 / 86400.0;

struct NowCase {
    const char* label;
    const char* zone;
    std::string pattern;
    LONG delta;
    std::string expected;
};

TEST(CurrentTimeTest, TimesTheConversionRejectsGiveEmptyText) {
    ScopedEnv zone("TZ", "UTC0");
    const struct {
        const char* clock;
        LONG delta;
    } cases[] = {
        {"9223372036854775000", 0},    // far beyond the years of struct tm
        {"9223372036854775000", 3600}, // and the sum past time_t's end
        {"-9223372036854775000", -3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        ScopedEnv clock("KVWIN_CLOCK", c.clock);
        EXPECT_EQ(FormatCurrentTime("%Y", c.delta), "");
    }
}

TEST(CurrentTimeTest, FormatsTheClockShiftedInTheLocalZone) {
    ScopedEnv clock("KVWIN_CLOCK", kFixedClock);
    const NowCase cases[] = {
        {"UTC", "UTC0", "%Y-%m-%d %H:%M:%S", 0, "2000-01-01 23:30:00"},
        {"year alone", "UTC0", "%Y", 0, "2000"},
        {"an hour on, across midnight", "UTC0", "%Y-%m-%d %H:%M", 3600, "2000-01-02 00:30"},
        {"a day back", "UTC0", "%d.%m.%Y", -86400, "31.12.1999"},
        {"local zone east of UTC", "CET-1", "%Y-%m-%d %H:%M", 0, "2000-01-02 00:30"},
        {"local zone west of UTC", "EST5", "%H:%M %p", 0, "18:30 PM"},
        {"plain text", "UTC0", "at %H o'clock", 0, "at 23 o'clock"},
        {"before 1970", "UTC0", "%Y-%m-%d", -946769400 - 86400, "1969-12-31"},
        {"empty pattern", "UTC0", "", 0, ""},
        {"longest text", "UTC0", std::string(1023, 'x'), 0, std::string(1023, 'x')},
        {"text beyond the buffer", "UTC0", std::string(1000, 'x') + "%Y%Y%Y%Y%Y%Y", 0, ""},
        {"text that just fits", "UTC0", std::string(999, 'x') + "%Y%Y%Y%Y%Y%Y", 0,
         std::string(999, 'x') + "200020002000200020002000"},
    };
    for (const NowCase& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedEnv zone("TZ", c.zone);
        EXPECT_EQ(FormatCurrentTime(c.pattern, c.delta), c.expected);
    }
}

struct DateCase {
    const char* label;
    DATE date;
    LONG delta;
    std::string pattern;
    std::string expected;
};

TEST(AutomationDateTest, FormatsTheShiftedDateAsItStands) {
    // The zone must not move a caller's date.
    ScopedEnv zone("TZ", "CET-1");
    const DATE at2330 = kDay2000 + 23.5 / 24.0;
    const DATE firstDay100 = -657434.0, lastDay9999 = 2958465.0;
    const DATE firstDay99 = firstDay100 - 365.0;
    const std::string full = "%Y-%m-%d %H:%M:%S";
    const DateCase cases[] = {
        {"23:30 plus an hour", at2330, 3600, "%H:%M", "00:30"},
        {"23:30 plus an hour, the next day", at2330, 3600, "%Y-%m-%d", "2000-01-02"},
        {"no shift", at2330, 0, full, "2000-01-01 23:30:00"},
        {"back across midnight", kDay2000 + 0.25 / 24.0, -3600, full, "1999-12-31 23:15:00"},
        {"nearest second, up", kDay2000 + 0.5 + 0.6 * kSecond, 0, full, "2000-01-01 12:00:01"},
        {"nearest second, down", kDay2000 + 0.5 + 0.4 * kSecond, 0, full, "2000-01-01 12:00:00"},
        {"day zero", 0.0, 0, full, "1899-12-30 00:00:00"},
        {"before 1900: fraction counts forward", -1.25, 0, full, "1899-12-29 06:00:00"},
        {"before 1900 plus an hour", -1.25, 3600, full, "1899-12-29 07:00:00"},
        {"from day zero back into 1899", 1.0 / 96.0, -3600, full, "1899-12-29 23:15:00"},
        {"from 1899 forward across day zero", -1.75, 7 * 3600, full, "1899-12-30 01:00:00"},
        {"weekday and day of year", kDay2000 + 59.0, 0, "%a %j", "Tue 060"},
        {"first formatted day", firstDay100, 0, "%m-%d", "01-01"},
        {"a second before it", firstDay100, -1, full, ""},
        {"midday of the first day reads below the range", firstDay100 - 0.5, 0, full, ""},
        {"last formatted moment", lastDay9999, 0, full, "9999-12-31 00:00:00"},
        {"a second after it", lastDay9999, 1, full, ""},
        {"1 January 0099", firstDay99, 0, full, ""},
        {"shifted into the range", firstDay100, 86400, "%m-%d", "01-02"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0, full, ""},
        {"infinite", std::numeric_limits<double>::infinity(), 0, full, ""},
        {"longest text", kDay2000, 0, std::string(127, 'x'), std::string(127, 'x')},
        {"text beyond the buffer", kDay2000, 0, std::string(124, 'x') + "%Y", ""},
        {"empty pattern", kDay2000, 0, "", ""},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FormatAutomationDate(c.pattern, c.date, c.delta), c.expected);
    }
}

} // namespace
