// Numbers and dates read from and written to text under the C locale, for
// VariantChangeType. No grouping separators, currency signs or localised
// month names: what a script or a component writes is what it reads back.
#include "oleaut/variant_number_text.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <kvwin/automation_date.h>

namespace kvwin::oleaut {
namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Reads 1 to maxDigits digits at text[*pos].
bool ReadField(std::u16string_view text, size_t* pos, int minDigits, int maxDigits, int* value) {
    int n = 0;
    int v = 0;
    while (*pos < text.size() && IsDigit(text[*pos]) && n < maxDigits) {
        v = v * 10 + (text[*pos] - u'0');
        ++*pos;
        ++n;
    }
    *value = v;
    return n >= minDigits;
}

bool Expect(std::u16string_view text, size_t* pos, char16_t c) {
    if (*pos >= text.size() || text[*pos] != c)
        return false;
    ++*pos;
    return true;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// hh:mm[:ss] from *pos to the end; seconds of the day.
bool ReadTime(std::u16string_view text, size_t* pos, int* secondsOfDay) {
    int hour = 0, minute = 0, second = 0;
    if (!ReadField(text, pos, 1, 2, &hour) || !Expect(text, pos, u':') ||
        !ReadField(text, pos, 2, 2, &minute))
        return false;
    if (*pos < text.size() && (!Expect(text, pos, u':') || !ReadField(text, pos, 2, 2, &second)))
        return false;
    if (*pos != text.size() || hour > 23 || minute > 59 || second > 59)
        return false;
    *secondsOfDay = hour * 3600 + minute * 60 + second;
    return true;
}

} // namespace

ParseResult ParseNumberText(std::u16string_view text, ParsedNumber* out) {
    text = Trim(text);
    // Copied into ASCII for from_chars; anything else is not a number.
    std::string ascii;
    ascii.reserve(text.size());
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    size_t intStart = pos;
    while (pos < text.size() && IsDigit(text[pos]))
        ++pos;
    size_t intDigits = pos - intStart;
    size_t fracDigits = 0;
    bool integral = true;
    if (pos < text.size() && text[pos] == u'.') {
        integral = false;
        ++pos;
        size_t fracStart = pos;
        while (pos < text.size() && IsDigit(text[pos]))
            ++pos;
        fracDigits = pos - fracStart;
    }
    if (intDigits + fracDigits == 0)
        return ParseResult::NotANumber;
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        integral = false;
        ++pos;
        if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
            ++pos;
        size_t expStart = pos;
        while (pos < text.size() && IsDigit(text[pos]))
            ++pos;
        if (pos == expStart)
            return ParseResult::NotANumber;
    }
    if (pos != text.size())
        return ParseResult::NotANumber;

    if (integral) {
        // Exact when it fits 64 bits; the digits are ASCII by now.
        uint64_t magnitude = 0;
        bool fits = true;
        for (size_t i = intStart; i < intStart + intDigits; ++i) {
            unsigned digit = text[i] - u'0';
            if (magnitude > (UINT64_MAX - digit) / 10) {
                fits = false;
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        if (fits && !negative && magnitude > static_cast<uint64_t>(INT64_MAX)) {
            out->form = ParsedNumber::Form::Unsigned;
            out->unsignedValue = magnitude;
            return ParseResult::Ok;
        }
        if (fits && magnitude <= static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0)) {
            out->form = ParsedNumber::Form::Signed;
            out->signedValue =
                negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
            return ParseResult::Ok;
        }
    }
    for (size_t i = 0; i < text.size(); ++i)
        ascii.push_back(static_cast<char>(text[i]));
    // strtod under the C locale: overflow gives HUGE_VAL, underflow a value
    // near zero, both with ERANGE.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* end = nullptr;
    errno = 0;
    double value = strtod_l(ascii.c_str(), &end, cLocale);
    if (end != ascii.c_str() + ascii.size())
        return ParseResult::NotANumber;
    if (errno == ERANGE && std::fabs(value) >= 1.0)
        return ParseResult::OutOfRange;
    if (!std::isfinite(value))
        return ParseResult::OutOfRange;
    out->form = ParsedNumber::Form::Real;
    out->realValue = value;
    return ParseResult::Ok;
}

ParseResult ParseDateText(std::u16string_view text, DATE* out) {
    text = Trim(text);
    size_t pos = 0;
    int secondsOfDay = 0;
    // A time alone: day 0.
    size_t colon = text.find(u':');
    size_t dash = text.find(u'-');
    if (colon != std::u16string_view::npos && (dash == std::u16string_view::npos || dash > colon)) {
        if (!ReadTime(text, &pos, &secondsOfDay))
            return ParseResult::NotANumber;
        *out = secondsOfDay / 86400.0;
        return ParseResult::Ok;
    }
    int year = 0, month = 0, day = 0;
    if (!ReadField(text, &pos, 4, 4, &year) || !Expect(text, &pos, u'-') ||
        !ReadField(text, &pos, 1, 2, &month) || !Expect(text, &pos, u'-') ||
        !ReadField(text, &pos, 1, 2, &day))
        return ParseResult::NotANumber;
    if (pos < text.size()) {
        if (!IsBlank(text[pos]))
            return ParseResult::NotANumber;
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (!ReadTime(text, &pos, &secondsOfDay))
            return ParseResult::NotANumber;
    }
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return ParseResult::NotANumber;
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_sec = secondsOfDay;
    return TmToAutomationDate(fields, out) ? ParseResult::Ok : ParseResult::OutOfRange;
}

bool ParseBoolText(std::u16string_view text, bool* out) {
    text = Trim(text);
    auto equalsIgnoringCase = [&](std::u16string_view word) {
        if (text.size() != word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i) {
            char16_t c = text[i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (equalsIgnoringCase(u"true")) {
        *out = true;
        return true;
    }
    if (equalsIgnoringCase(u"false")) {
        *out = false;
        return true;
    }
    return false;
}

std::string FormatReal(double value, int significantDigits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, value);
    std::string text = buffer;
    if (text == "-0")
        text = "0";
    return text;
}

std::string FormatCurrency(int64_t scaled) {
    bool negative = scaled < 0;
    uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%04u", static_cast<unsigned>(fraction));
        std::string tail = digits;
        while (tail.back() == '0')
            tail.pop_back();
        text += tail;
    }
    return text;
}

std::string FormatDate(DATE value) {
    std::tm fields{};
    if (!AutomationDateToTm(value, &fields))
        return std::string();
    char buffer[32];
    bool dayZero = fields.tm_year == -1 && fields.tm_mon == 11 && fields.tm_mday == 30;
    bool midnight = fields.tm_hour == 0 && fields.tm_min == 0 && fields.tm_sec == 0;
    if (dayZero)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", fields.tm_hour, fields.tm_min,
                      fields.tm_sec);
    else if (midnight)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", fields.tm_year + 1900,
                      fields.tm_mon + 1, fields.tm_mday);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", fields.tm_year + 1900,
                      fields.tm_mon + 1, fields.tm_mday, fields.tm_hour, fields.tm_min,
                      fields.tm_sec);
    return buffer;
}

} // namespace kvwin::oleaut
