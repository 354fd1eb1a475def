// Automation dates: conversion between the day count since 30 December 1899
// and calendar fields (UDATE, SYSTEMTIME, struct tm).
//
// The integer part is the day (counting back before 1900), the fraction's
// magnitude the time of day counted forward from that day's start. Times
// are rounded to the nearest second; a time that rounds up to midnight
// belongs to the next calendar day. The calendar is the proleptic Gregorian
// one, as Windows uses it for every year from 100 to 9999.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include <kvwin/automation_date.h>
#include <oleauto.h>

namespace {

// Day 0 of automation dates (1899-12-30) in days since 1970-01-01.
constexpr int64_t kEpochOffset = -25569;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kFirstDay = -657434; // 0100-01-01
constexpr int64_t kLastDay = 2958465;  // 9999-12-31

struct CalendarTime {
    int64_t year;
    int month; // 1-12
    int day;   // 1-31
    int hour, minute, second;
    int dayOfWeek; // 0 = Sunday
    int dayOfYear; // 1-366
};

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2;
    int64_t era = FloorDiv(year, 400);
    int64_t yearOfEra = year - era * 400;
    int64_t monthIndex = month > 2 ? month - 3 : month + 9;
    int64_t dayOfYear = (153 * monthIndex + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, CalendarTime* out) {
    int64_t z = days + 719468;
    int64_t era = FloorDiv(z, 146097);
    int64_t dayOfEra = z - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    out->day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    out->month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    out->year = yearOfEra + era * 400 + (out->month <= 2);
    // 1970-01-01 was a Thursday.
    out->dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);
    out->dayOfYear = static_cast<int>(days - DaysFromCivil(out->year, 1, 1) + 1);
}

bool DateToCalendar(DATE date, CalendarTime* out) {
    if (!std::isfinite(date) || date <= kFirstDay - 1.0 || date >= kLastDay + 1.0)
        return false;
    double whole = std::trunc(date);
    auto day = static_cast<int64_t>(whole);
    auto seconds = static_cast<int64_t>(std::llround(std::fabs(date - whole) * kSecondsPerDay));
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++day;
    }
    if (day > kLastDay)
        return false;
    CivilFromDays(day + kEpochOffset, out);
    out->hour = static_cast<int>(seconds / 3600);
    out->minute = static_cast<int>(seconds / 60 % 60);
    out->second = static_cast<int>(seconds % 60);
    return true;
}

// Fields outside their range roll into the next larger one.
bool CalendarToDate(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                    int64_t second, double milliseconds, DATE* out) {
    // Bounds that keep the arithmetic below far from overflow.
    constexpr int64_t kFieldLimit = INT64_C(1) << 40;
    for (int64_t field : {year, month, day, hour, minute, second})
        if (field > kFieldLimit || field < -kFieldLimit)
            return false;
    year += FloorDiv(month - 1, 12);
    month = month - 1 - FloorDiv(month - 1, 12) * 12 + 1;
    if (year > 10000 || year < 0)
        return false;
    int64_t dayNumber = DaysFromCivil(year, static_cast<int>(month), 1) - kEpochOffset + day - 1;
    double seconds =
        static_cast<double>(hour * 3600 + minute * 60 + second) + milliseconds / 1000.0;
    auto extraDays = static_cast<int64_t>(std::floor(seconds / kSecondsPerDay));
    dayNumber += extraDays;
    seconds -= static_cast<double>(extraDays * kSecondsPerDay);
    if (dayNumber < kFirstDay || dayNumber > kLastDay)
        return false;
    double fraction = seconds / kSecondsPerDay;
    *out = dayNumber >= 0 ? static_cast<double>(dayNumber) + fraction
                          : static_cast<double>(dayNumber) - fraction;
    return true;
}

void FillSystemTime(const CalendarTime& c, SYSTEMTIME* st) {
    st->wYear = static_cast<WORD>(c.year);
    st->wMonth = static_cast<WORD>(c.month);
    st->wDayOfWeek = static_cast<WORD>(c.dayOfWeek);
    st->wDay = static_cast<WORD>(c.day);
    st->wHour = static_cast<WORD>(c.hour);
    st->wMinute = static_cast<WORD>(c.minute);
    st->wSecond = static_cast<WORD>(c.second);
    st->wMilliseconds = 0;
}

} // namespace

STDAPI VarUdateFromDate(DATE dateIn, ULONG /*dwFlags*/, UDATE* pudateOut) {
    if (pudateOut == nullptr)
        return E_INVALIDARG;
    CalendarTime c;
    if (!DateToCalendar(dateIn, &c))
        return E_INVALIDARG;
    FillSystemTime(c, &pudateOut->st);
    pudateOut->wDayOfYear = static_cast<USHORT>(c.dayOfYear);
    return S_OK;
}

// The year is taken as given (no two-digit years); day, hour, minute and
// second roll over as Windows lets them (day 0 is the month's eve).
STDAPI VarDateFromUdate(UDATE* pudateIn, ULONG /*dwFlags*/, DATE* pdateOut) {
    if (pudateIn == nullptr || pdateOut == nullptr)
        return E_INVALIDARG;
    const SYSTEMTIME& st = pudateIn->st;
    if (!CalendarToDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
                        st.wMilliseconds, pdateOut))
        return E_INVALIDARG;
    return S_OK;
}

// Milliseconds are ignored, as Windows ignores them here.
STDAPI_(INT) SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime) {
    if (lpSystemTime == nullptr || pvtime == nullptr)
        return FALSE;
    const SYSTEMTIME& st = *lpSystemTime;
    if (st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > 31 || st.wHour > 23 ||
        st.wMinute > 59 || st.wSecond > 59)
        return FALSE;
    return CalendarToDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0, pvtime)
               ? TRUE
               : FALSE;
}

STDAPI_(INT) VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime == nullptr)
        return FALSE;
    CalendarTime c;
    if (!DateToCalendar(vtime, &c))
        return FALSE;
    FillSystemTime(c, lpSystemTime);
    return TRUE;
}

namespace kvwin {

bool AutomationDateToTm(DATE date, std::tm* out) {
    CalendarTime c;
    if (out == nullptr || !DateToCalendar(date, &c))
        return false;
    *out = std::tm{};
    out->tm_year = static_cast<int>(c.year - 1900);
    out->tm_mon = c.month - 1;
    out->tm_mday = c.day;
    out->tm_hour = c.hour;
    out->tm_min = c.minute;
    out->tm_sec = c.second;
    out->tm_wday = c.dayOfWeek;
    out->tm_yday = c.dayOfYear - 1;
    out->tm_isdst = 0;
    return true;
}

bool TmToAutomationDate(const std::tm& tm, DATE* out) {
    if (out == nullptr)
        return false;
    return CalendarToDate(static_cast<int64_t>(tm.tm_year) + 1900,
                          static_cast<int64_t>(tm.tm_mon) + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                          tm.tm_sec, 0, out);
}

double AutomationDateToLinearDays(DATE date) {
    if (date >= 0 || !std::isfinite(date))
        return date;
    double whole = std::trunc(date);
    return whole + (whole - date);
}

DATE LinearDaysToAutomationDate(double days) {
    if (days >= 0 || !std::isfinite(days))
        return days;
    double whole = std::floor(days);
    return whole - (days - whole);
}

} // namespace kvwin
