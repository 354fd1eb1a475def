// VBScript's conversions over automation values. Numbers reach text and
// back through VariantChangeType; booleans, dates and the rounding of CInt
// and CLng follow VBScript here.
#include "conversions.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include <kvwin/ascii.h>

namespace kvwin::script {
namespace {

constexpr DATE kFirstDate = -657434.0;     // 1 January 100
constexpr DATE kLastDate = 2958465.999988; // 31 December 9999, 23:59:59

[[noreturn]] void Throw(int number, const char* culprit) {
    throw ScriptFailure{RuntimeError(number, culprit ? culprit : "")};
}

bool IsNothing(const VARIANT& value) {
    return value.vt == VT_DISPATCH && value.pdispVal == nullptr;
}

// The value with every reference followed; the copy lives in `holder`.
const VARIANT& Resolved(const VARIANT& value, Variant* holder) {
    if ((value.vt & VT_BYREF) == 0)
        return value;
    *holder = CopyValue(value);
    return *holder->get();
}

double ChangeToDouble(const VARIANT& value, const char* culprit) {
    Variant converted;
    HRESULT hr = VariantChangeType(converted.get(), &value, 0, VT_R8);
    if (hr == DISP_E_OVERFLOW)
        Throw(kVbsOverflow, culprit);
    if (FAILED(hr) || converted.type() != VT_R8)
        Throw(kVbsTypeMismatch, culprit);
    return converted.get()->dblVal;
}

// Rounds half to even, as CInt and CLng do, and checks the range.
double RoundedInRange(double value, double low, double high, const char* culprit) {
    if (std::isnan(value))
        Throw(kVbsOverflow, culprit);
    double rounded = std::nearbyint(value);
    if (rounded < low || rounded > high)
        Throw(kVbsOverflow, culprit);
    return rounded;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Reads `count_min` to `count_max` digits at text[*at].
bool ReadDigits(std::string_view text, size_t* at, size_t countMin, size_t countMax, int* value) {
    size_t start = *at;
    int number = 0;
    while (*at < text.size() && *at - start < countMax && text[*at] >= '0' && text[*at] <= '9') {
        number = number * 10 + (text[*at] - '0');
        ++*at;
    }
    if (*at - start < countMin)
        return false;
    *value = number;
    return true;
}

bool ReadChar(std::string_view text, size_t* at, char c) {
    if (*at >= text.size() || text[*at] != c)
        return false;
    ++*at;
    return true;
}

bool ReadTime(std::string_view text, size_t* at, UDATE* when) {
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!ReadDigits(text, at, 1, 2, &hour) || !ReadChar(text, at, ':') ||
        !ReadDigits(text, at, 2, 2, &minute))
        return false;
    if (*at < text.size() && text[*at] == ':') {
        ++*at;
        if (!ReadDigits(text, at, 2, 2, &second))
            return false;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    when->st.wHour = static_cast<WORD>(hour);
    when->st.wMinute = static_cast<WORD>(minute);
    when->st.wSecond = static_cast<WORD>(second);
    return true;
}

std::string Narrow(std::u16string_view text) {
    std::string narrow;
    for (char16_t unit : text) {
        if (unit > 0x7F)
            return std::string();
        narrow.push_back(static_cast<char>(unit));
    }
    return narrow;
}

std::u16string Widen(const char* text) {
    std::u16string wide;
    for (; *text != '\0'; ++text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return wide;
}

} // namespace

Variant StringValue(std::u16string_view text) {
    Variant value;
    if (text.size() > UINT_MAX / 4)
        throw ScriptFailure{RuntimeError(kVbsOutOfMemory)};
    BSTR string = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (string == nullptr)
        throw ScriptFailure{RuntimeError(kVbsOutOfMemory)};
    value.get()->vt = VT_BSTR;
    value.get()->bstrVal = string;
    return value;
}

Variant IntegerValue(SHORT number) {
    Variant value;
    value.get()->vt = VT_I2;
    value.get()->iVal = number;
    return value;
}

Variant LongValue(LONG number) {
    Variant value;
    value.get()->vt = VT_I4;
    value.get()->lVal = number;
    return value;
}

Variant DoubleValue(double number) {
    Variant value;
    value.get()->vt = VT_R8;
    value.get()->dblVal = number;
    return value;
}

Variant BooleanValue(bool flag) {
    Variant value;
    value.get()->vt = VT_BOOL;
    value.get()->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return value;
}

Variant DateValue(DATE date) {
    Variant value;
    value.get()->vt = VT_DATE;
    value.get()->date = date;
    return value;
}

Variant NullValue() {
    Variant value;
    value.get()->vt = VT_NULL;
    return value;
}

Variant NothingValue() {
    Variant value;
    value.get()->vt = VT_DISPATCH;
    value.get()->pdispVal = nullptr;
    return value;
}

Variant CopyValue(const VARIANT& value) {
    if (value.vt == (VT_BYREF | VT_VARIANT)) {
        if (value.pvarVal == nullptr)
            throw ScriptFailure{RuntimeError(kVbsTypeMismatch)};
        return CopyValue(*value.pvarVal);
    }
    if (IsNothing(value))
        return NothingValue();
    Variant copy;
    HRESULT hr = VariantCopyInd(copy.get(), &value);
    if (FAILED(hr))
        throw ScriptFailure{CallError(hr)};
    return copy;
}

std::u16string TextOf(const VARIANT& original, const char* culprit) {
    Variant holder;
    const VARIANT& value = Resolved(original, &holder);
    switch (value.vt) {
    case VT_EMPTY:
        return std::u16string();
    case VT_NULL:
        Throw(kVbsInvalidUseOfNull, culprit);
    case VT_BOOL:
        return value.boolVal ? u"True" : u"False";
    case VT_DATE:
        return FormatDate(value.date);
    case VT_BSTR:
        return std::u16string(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: {
        Variant converted;
        HRESULT hr = VariantChangeType(converted.get(), &value, 0, VT_BSTR);
        if (FAILED(hr) || converted.type() != VT_BSTR)
            Throw(kVbsTypeMismatch, culprit);
        BSTR text = converted.get()->bstrVal;
        return std::u16string(text ? text : u"", SysStringLen(text));
    }
    default:
        Throw(kVbsTypeMismatch, culprit);
    }
}

double DoubleOf(const VARIANT& original, const char* culprit) {
    Variant holder;
    const VARIANT& value = Resolved(original, &holder);
    switch (value.vt) {
    case VT_EMPTY:
        return 0;
    case VT_NULL:
        Throw(kVbsInvalidUseOfNull, culprit);
    case VT_BOOL:
        return value.boolVal ? -1 : 0;
    case VT_I2:
        return value.iVal;
    case VT_I4:
        return value.lVal;
    case VT_UI1:
        return value.bVal;
    case VT_R4:
        return value.fltVal;
    case VT_R8:
        return value.dblVal;
    case VT_DATE:
        return value.date;
    case VT_BSTR:
    case VT_CY:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return ChangeToDouble(value, culprit);
    default:
        Throw(kVbsTypeMismatch, culprit);
    }
}

SHORT IntegerOf(const VARIANT& value, const char* culprit) {
    return static_cast<SHORT>(RoundedInRange(DoubleOf(value, culprit), -32768, 32767, culprit));
}

LONG LongOf(const VARIANT& value, const char* culprit) {
    return static_cast<LONG>(
        RoundedInRange(DoubleOf(value, culprit), -2147483648.0, 2147483647.0, culprit));
}

bool BooleanOf(const VARIANT& original, const char* culprit) {
    Variant holder;
    const VARIANT& value = Resolved(original, &holder);
    if (value.vt == VT_BOOL)
        return value.boolVal != VARIANT_FALSE;
    if (value.vt == VT_BSTR) {
        std::u16string_view text(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
        std::string word = FoldAscii(Narrow(text));
        if (word == "true")
            return true;
        if (word == "false")
            return false;
    }
    return DoubleOf(value, culprit) != 0;
}

DATE DateOf(const VARIANT& original, const char* culprit) {
    Variant holder;
    const VARIANT& value = Resolved(original, &holder);
    if (value.vt == VT_DATE)
        return value.date;
    if (value.vt == VT_BSTR) {
        DATE date = 0;
        if (!ParseDate(std::u16string_view(value.bstrVal ? value.bstrVal : u"",
                                           SysStringLen(value.bstrVal)),
                       &date))
            Throw(kVbsTypeMismatch, culprit);
        return date;
    }
    double number = DoubleOf(value, culprit);
    if (!(number >= kFirstDate && number <= kLastDate))
        Throw(kVbsOverflow, culprit);
    return number;
}

std::u16string FormatDate(DATE date) {
    UDATE when{};
    if (FAILED(VarUdateFromDate(date, 0, &when)))
        Throw(kVbsOverflow, nullptr);
    char text[32];
    bool dayZero = std::trunc(date) == 0;
    bool midnight = when.st.wHour == 0 && when.st.wMinute == 0 && when.st.wSecond == 0;
    if (dayZero)
        std::snprintf(text, sizeof(text), "%02u:%02u:%02u", unsigned(when.st.wHour),
                      unsigned(when.st.wMinute), unsigned(when.st.wSecond));
    else if (midnight)
        std::snprintf(text, sizeof(text), "%04u-%02u-%02u", unsigned(when.st.wYear),
                      unsigned(when.st.wMonth), unsigned(when.st.wDay));
    else
        std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", unsigned(when.st.wYear),
                      unsigned(when.st.wMonth), unsigned(when.st.wDay), unsigned(when.st.wHour),
                      unsigned(when.st.wMinute), unsigned(when.st.wSecond));
    return Widen(text);
}

bool ParseDate(std::u16string_view wide, DATE* date) {
    std::string text = Narrow(wide);
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    size_t last = text.find_last_not_of(" \t");
    std::string_view view = std::string_view(text).substr(first, last - first + 1);

    UDATE when{};
    when.st.wYear = 1899;
    when.st.wMonth = 12;
    when.st.wDay = 30;
    size_t at = 0;
    if (view.find('-') != std::string_view::npos) {
        int year = 0;
        int month = 0;
        int day = 0;
        if (!ReadDigits(view, &at, 4, 4, &year) || !ReadChar(view, &at, '-') ||
            !ReadDigits(view, &at, 1, 2, &month) || !ReadChar(view, &at, '-') ||
            !ReadDigits(view, &at, 1, 2, &day))
            return false;
        if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
            return false;
        when.st.wYear = static_cast<WORD>(year);
        when.st.wMonth = static_cast<WORD>(month);
        when.st.wDay = static_cast<WORD>(day);
        if (at < view.size()) {
            if (view[at] != ' ' && view[at] != '\t')
                return false;
            while (at < view.size() && (view[at] == ' ' || view[at] == '\t'))
                ++at;
            if (!ReadTime(view, &at, &when))
                return false;
        }
    } else if (!ReadTime(view, &at, &when)) {
        return false;
    }
    if (at != view.size())
        return false;
    return SUCCEEDED(VarDateFromUdate(&when, 0, date));
}

std::string TypeNameOf(const VARIANT& value) {
    if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr)
        return TypeNameOf(*value.pvarVal);
    VARTYPE type = value.vt & ~(VT_BYREF | VT_ARRAY);
    std::string name;
    switch (type) {
    case VT_EMPTY:
        name = "Empty";
        break;
    case VT_NULL:
        name = "Null";
        break;
    case VT_I2:
        name = "Integer";
        break;
    case VT_I4:
        name = "Long";
        break;
    case VT_R4:
        name = "Single";
        break;
    case VT_R8:
        name = "Double";
        break;
    case VT_CY:
        name = "Currency";
        break;
    case VT_DATE:
        name = "Date";
        break;
    case VT_BSTR:
        name = "String";
        break;
    case VT_DISPATCH:
        name = (value.vt == VT_DISPATCH && value.pdispVal == nullptr) ? "Nothing" : "Object";
        break;
    case VT_ERROR:
        name = "Error";
        break;
    case VT_BOOL:
        name = "Boolean";
        break;
    case VT_VARIANT:
        name = "Variant";
        break;
    case VT_UNKNOWN:
        name = "Unknown";
        break;
    case VT_DECIMAL:
        name = "Decimal";
        break;
    case VT_UI1:
        name = "Byte";
        break;
    default:
        name = "Unknown";
        break;
    }
    return (value.vt & VT_ARRAY) ? name + "()" : name;
}

} // namespace kvwin::script
