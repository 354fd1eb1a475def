// Automation dates: a table of dates with their automation numbers (around
// midnight, before 1900, at the ends of the range), rounding to the second,
// rolling of calendar fields, the failures outside the range, and the
// broken-down time helpers checked against the C library's calendar.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include <kvwin/automation_date.h>
#include <oleauto.h>

namespace {

struct DateCase {
    DATE date;
    WORD year, month, day, hour, minute, second;
    WORD dayOfWeek; // 0 = Sunday
    bool exact;     // the date is what the calendar fields give back
};

const DateCase kDates[] = {
    {0.0, 1899, 12, 30, 0, 0, 0, 6, true},
    {1.0, 1899, 12, 31, 0, 0, 0, 0, true},
    {2.0, 1900, 1, 1, 0, 0, 0, 1, true},
    {-1.0, 1899, 12, 29, 0, 0, 0, 5, true},
    {-1.25, 1899, 12, 29, 6, 0, 0, 5, true},
    {-2.5, 1899, 12, 28, 12, 0, 0, 4, true},
    {0.5, 1899, 12, 30, 12, 0, 0, 6, true},
    {-0.5, 1899, 12, 30, 12, 0, 0, 6, false}, // the same instant as 0.5
    {60.0, 1900, 2, 28, 0, 0, 0, 3, true},
    {61.0, 1900, 3, 1, 0, 0, 0, 4, true},
    {25569.0, 1970, 1, 1, 0, 0, 0, 4, true},
    {36526.0, 2000, 1, 1, 0, 0, 0, 6, true},
    {36526.0 + 23.5 / 24, 2000, 1, 1, 23, 30, 0, 6, true},
    {36585.0, 2000, 2, 29, 0, 0, 0, 2, true},
    {36891.0 + 0.75, 2000, 12, 31, 18, 0, 0, 0, true},
    {-657434.0, 100, 1, 1, 0, 0, 0, 5, true},
    {-657434.5, 100, 1, 1, 12, 0, 0, 5, true},
    {2958465.0, 9999, 12, 31, 0, 0, 0, 5, true},
    {2958465.99999, 9999, 12, 31, 23, 59, 59, 5, false},
    // Rounded to the nearest second, and up to the next day at midnight.
    {36526.0 + 1.4 / 86400, 2000, 1, 1, 0, 0, 1, 6, false},
    {36526.0 + 1.6 / 86400, 2000, 1, 1, 0, 0, 2, 6, false},
    {36526.99999999, 2000, 1, 2, 0, 0, 0, 0, false},
    {-1.99999999, 1899, 12, 30, 0, 0, 0, 6, false},
};

TEST(AutomationDateTest, DatesToCalendarFields) {
    for (const DateCase& c : kDates) {
        SCOPED_TRACE(testing::Message() << "date " << c.date);
        UDATE ud;
        std::memset(&ud, 0xAB, sizeof ud);
        ASSERT_EQ(VarUdateFromDate(c.date, 0, &ud), S_OK);
        EXPECT_EQ(ud.st.wYear, c.year);
        EXPECT_EQ(ud.st.wMonth, c.month);
        EXPECT_EQ(ud.st.wDay, c.day);
        EXPECT_EQ(ud.st.wHour, c.hour);
        EXPECT_EQ(ud.st.wMinute, c.minute);
        EXPECT_EQ(ud.st.wSecond, c.second);
        EXPECT_EQ(ud.st.wMilliseconds, 0);
        EXPECT_EQ(ud.st.wDayOfWeek, c.dayOfWeek);

        SYSTEMTIME st;
        std::memset(&st, 0xAB, sizeof st);
        ASSERT_TRUE(VariantTimeToSystemTime(c.date, &st));
        EXPECT_EQ(std::memcmp(&st, &ud.st, sizeof st), 0);
    }
}

TEST(AutomationDateTest, CalendarFieldsToDates) {
    for (const DateCase& c : kDates) {
        if (!c.exact)
            continue;
        SCOPED_TRACE(testing::Message() << "date " << c.date);
        UDATE ud{};
        ud.st = {c.year, c.month, 0, c.day, c.hour, c.minute, c.second, 0};
        DATE date = 12345;
        ASSERT_EQ(VarDateFromUdate(&ud, 0, &date), S_OK);
        EXPECT_DOUBLE_EQ(date, c.date);
        DOUBLE vtime = 12345;
        ASSERT_TRUE(SystemTimeToVariantTime(&ud.st, &vtime));
        EXPECT_DOUBLE_EQ(vtime, c.date);
    }
}

TEST(AutomationDateTest, DayOfYear) {
    struct Case {
        DATE date;
        USHORT dayOfYear;
    } cases[] = {{36526.0, 1}, {36585.0, 60}, {36891.0, 366}, {367.0, 1}, {366.0, 365}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        UDATE ud{};
        ASSERT_EQ(VarUdateFromDate(c.date, 0, &ud), S_OK);
        EXPECT_EQ(ud.wDayOfYear, c.dayOfYear);
    }
}

TEST(AutomationDateTest, OutOfRangeFails) {
    const DATE outside[] = {
        -657435.0, -657434.99999999 - 1, 2958466.0, 2958465.999999999, 1e300, -1e300, NAN, INFINITY,
        -INFINITY};
    for (DATE d : outside) {
        SCOPED_TRACE(d);
        UDATE ud{};
        EXPECT_EQ(VarUdateFromDate(d, 0, &ud), E_INVALIDARG);
        SYSTEMTIME st{};
        EXPECT_FALSE(VariantTimeToSystemTime(d, &st));
        std::tm tm{};
        EXPECT_FALSE(kvwin::AutomationDateToTm(d, &tm));
    }
    struct Fields {
        WORD year, month, day;
    } invalid[] = {{99, 12, 31}, {0, 1, 1}, {10000, 1, 1}, {9999, 12, 32}, {9999, 13, 1}};
    for (const Fields& f : invalid) {
        SCOPED_TRACE(testing::Message() << f.year << "-" << f.month << "-" << f.day);
        UDATE ud{};
        ud.st = {f.year, f.month, 0, f.day, 0, 0, 0, 0};
        DATE date = 0;
        EXPECT_EQ(VarDateFromUdate(&ud, 0, &date), E_INVALIDARG);
    }
    EXPECT_EQ(VarUdateFromDate(0, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(VarDateFromUdate(nullptr, 0, nullptr), E_INVALIDARG);
}

TEST(AutomationDateTest, UdateFieldsRollOver) {
    struct Case {
        WORD year, month, day, hour, minute, second;
        DATE expected;
    } cases[] = {
        {2000, 1, 32, 0, 0, 0, 36557.0},   // 1 February 2000
        {2000, 3, 0, 0, 0, 0, 36585.0},    // 29 February 2000
        {1999, 13, 1, 0, 0, 0, 36526.0},   // 1 January 2000
        {1999, 12, 31, 24, 0, 0, 36526.0}, // midnight of the next day
        {2000, 1, 1, 0, 90, 0, 36526.0 + 1.5 / 24},
        {1899, 12, 29, 0, 0, 21600, -1.25}, // six hours in seconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        UDATE ud{};
        ud.st = {c.year, c.month, 0, c.day, c.hour, c.minute, c.second, 0};
        DATE date = 0;
        ASSERT_EQ(VarDateFromUdate(&ud, 0, &date), S_OK);
        EXPECT_DOUBLE_EQ(date, c.expected);
    }
    // Milliseconds count in the UDATE form.
    UDATE ud{};
    ud.st = {2000, 1, 0, 1, 0, 0, 0, 500};
    DATE date = 0;
    ASSERT_EQ(VarDateFromUdate(&ud, 0, &date), S_OK);
    EXPECT_DOUBLE_EQ(date, 36526.0 + 0.5 / 86400);
}

TEST(AutomationDateTest, SystemTimeIsCheckedAndIgnoresMilliseconds) {
    SYSTEMTIME st = {2000, 1, 0, 1, 12, 0, 0, 999};
    DOUBLE vtime = 0;
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &vtime));
    EXPECT_DOUBLE_EQ(vtime, 36526.5);
    const SYSTEMTIME invalid[] = {
        {2000, 0, 0, 1, 0, 0, 0, 0},  {2000, 13, 0, 1, 0, 0, 0, 0}, {2000, 1, 0, 0, 0, 0, 0, 0},
        {2000, 1, 0, 32, 0, 0, 0, 0}, {2000, 1, 0, 1, 24, 0, 0, 0}, {2000, 1, 0, 1, 0, 60, 0, 0},
        {2000, 1, 0, 1, 0, 0, 60, 0}, {99, 1, 0, 1, 0, 0, 0, 0},    {10000, 1, 0, 1, 0, 0, 0, 0},
    };
    for (SYSTEMTIME bad : invalid) {
        SCOPED_TRACE(testing::Message() << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay << " "
                                        << bad.wHour << ":" << bad.wMinute << ":" << bad.wSecond);
        vtime = 7;
        EXPECT_FALSE(SystemTimeToVariantTime(&bad, &vtime));
    }
}

TEST(AutomationDateTest, TmHelpersFollowTheCalendar) {
    std::tm tm{};
    ASSERT_TRUE(kvwin::AutomationDateToTm(36526.0 + 23.5 / 24, &tm));
    EXPECT_EQ(tm.tm_year, 100);
    EXPECT_EQ(tm.tm_mon, 0);
    EXPECT_EQ(tm.tm_mday, 1);
    EXPECT_EQ(tm.tm_hour, 23);
    EXPECT_EQ(tm.tm_min, 30);
    EXPECT_EQ(tm.tm_sec, 0);
    EXPECT_EQ(tm.tm_wday, 6);
    EXPECT_EQ(tm.tm_yday, 0);
    EXPECT_EQ(tm.tm_isdst, 0);

    // One hour past 23:30, carried in the fields.
    tm.tm_min += 60;
    DATE date = 0;
    ASSERT_TRUE(kvwin::TmToAutomationDate(tm, &date));
    EXPECT_NEAR(date, 36527.0 + 0.5 / 24, 1e-9);

    std::tm early{};
    early.tm_year = 99 - 1900;
    early.tm_mon = 0;
    early.tm_mday = 1;
    EXPECT_FALSE(kvwin::TmToAutomationDate(early, &date));
}

TEST(AutomationDateTest, AddingTimeOnTheDayLine) {
    struct Case {
        DATE date;
        double seconds;
        DATE expected;
    } cases[] = {
        {36526.0 + 23.5 / 24, 3600, 36527.0 + 0.5 / 24}, // 2000-01-01 23:30 + 1 h: 00:30
        {-1.25, 3600, -1.0 - 7.0 / 24},                  // 1899-12-29 06:00 + 1 h: 07:00
        {0.0, -3600, -1.0 - 23.0 / 24},                  // 1899-12-30 00:00 - 1 h: 12-29 23:00
        {-1.0 - 23.0 / 24, 3600, 0.0},                   // and back
        {1.0 + 1.0 / 24, -2 * 86400, -1.0 - 1.0 / 24},   // 12-31 01:00 - 2 days: 12-29 01:00
        {-2.5, 86400, -1.5},                             // a whole day before 1900
        {36526.0, 0, 36526.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " + " << c.seconds << " s");
        double line = kvwin::AutomationDateToLinearDays(c.date) + c.seconds / 86400;
        DATE moved = kvwin::LinearDaysToAutomationDate(line);
        EXPECT_NEAR(moved, c.expected, 1e-9);
        EXPECT_NEAR(kvwin::AutomationDateToLinearDays(moved), line, 1e-9);
    }
    EXPECT_DOUBLE_EQ(kvwin::AutomationDateToLinearDays(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(kvwin::AutomationDateToLinearDays(-0.5), 0.5);
}

// Every 997th day of the range, with a time, against gmtime_r's calendar.
TEST(AutomationDateTest, WholeRangeAgreesWithTheCLibrary) {
    for (long long day = -657434; day <= 2958465; day += 997) {
        for (int seconds : {0, 1, 43200, 86399}) {
            DATE date = day >= 0 ? day + seconds / 86400.0 : day - seconds / 86400.0;
            std::tm ours{};
            ASSERT_TRUE(kvwin::AutomationDateToTm(date, &ours)) << day;
            time_t t = static_cast<time_t>((day - 25569) * 86400 + seconds);
            std::tm theirs{};
            ASSERT_NE(gmtime_r(&t, &theirs), nullptr);
            ASSERT_EQ(ours.tm_year, theirs.tm_year) << day;
            ASSERT_EQ(ours.tm_mon, theirs.tm_mon) << day;
            ASSERT_EQ(ours.tm_mday, theirs.tm_mday) << day;
            ASSERT_EQ(ours.tm_hour, theirs.tm_hour) << day;
            ASSERT_EQ(ours.tm_min, theirs.tm_min) << day;
            ASSERT_EQ(ours.tm_sec, theirs.tm_sec) << day;
            ASSERT_EQ(ours.tm_wday, theirs.tm_wday) << day;
            ASSERT_EQ(ours.tm_yday, theirs.tm_yday) << day;
            DATE back = 0;
            ASSERT_TRUE(kvwin::TmToAutomationDate(ours, &back)) << day;
            ASSERT_NEAR(back, date, 1e-6) << day;
        }
    }
}

} // namespace
