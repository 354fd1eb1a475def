// VariantChangeType(Ex): coercion between the value types of a variant.
//
// The source (read through a reference) is first taken as a number (exact
// 64-bit integer, double or scaled currency), a boolean, a date or a text,
// then written as the requested type. Rules, as automation has them:
// - out-of-range values give DISP_E_OVERFLOW, text that is no number
//   DISP_E_TYPEMISMATCH; doubles and currency round half to even;
// - VT_NULL converts to nothing but itself; VT_EMPTY is 0, "", False;
// - True is -1, and converts to unsigned types as that bit pattern (255 as
//   a byte); any non-zero number is True;
// - booleans become "-1"/"0", or "True"/"False" under VARIANT_ALPHABOOL or
//   VARIANT_LOCALBOOL; dates become "yyyy-mm-dd hh:mm:ss";
// - objects and arrays convert to no value type: the default property of
//   an object is not called (DISP_E_TYPEMISMATCH);
// - text is read and written under the C locale whatever the LCID.
// On failure the destination is left as it was.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include <kvwin/automation_date.h>
#include <oleauto.h>

#include "oleaut/variant_number_text.h"
#include "oleaut/variant_types.h"

namespace {

using kvwin::oleaut::ParsedNumber;
using kvwin::oleaut::ParseResult;

constexpr int64_t kCurrencyScale = 10000;
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// A value on its way between two types.
struct Number {
    enum class Form { Signed, Unsigned, Real, Currency } form = Form::Signed;
    int64_t signedValue = 0;
    uint64_t unsignedValue = 0;
    double realValue = 0;
    int64_t currency = 0;
    bool fromBool = false; // True (-1) keeps its bit pattern in unsigned types
};

double RoundHalfEven(double x) {
    double floor = std::floor(x);
    double diff = x - floor;
    if (diff > 0.5)
        return floor + 1;
    if (diff < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// currency / 10000, rounded half to even.
int64_t CurrencyToInteger(int64_t currency) {
    int64_t quotient = currency / kCurrencyScale;
    int64_t remainder = currency % kCurrencyScale;
    int64_t magnitude = remainder < 0 ? -remainder : remainder;
    if (magnitude > kCurrencyScale / 2 || (magnitude == kCurrencyScale / 2 && quotient % 2 != 0))
        quotient += remainder < 0 ? -1 : 1;
    return quotient;
}

double ToDouble(const Number& n) {
    switch (n.form) {
    case Number::Form::Signed:
        return static_cast<double>(n.signedValue);
    case Number::Form::Unsigned:
        return static_cast<double>(n.unsignedValue);
    case Number::Form::Currency:
        return static_cast<double>(n.currency) / kCurrencyScale;
    case Number::Form::Real:
        break;
    }
    return n.realValue;
}

bool IsZero(const Number& n) {
    switch (n.form) {
    case Number::Form::Signed:
        return n.signedValue == 0;
    case Number::Form::Unsigned:
        return n.unsignedValue == 0;
    case Number::Form::Currency:
        return n.currency == 0;
    case Number::Form::Real:
        break;
    }
    return n.realValue == 0;
}

// The number as an integer in [min, max] (a signed range), or, for the
// unsigned types, in [0, maxUnsigned]; the result is the value's bit pattern.
HRESULT ToInteger(const Number& n, bool isUnsigned, int64_t min, int64_t max, uint64_t maxUnsigned,
                  uint64_t* bits) {
    if (n.fromBool && isUnsigned) {
        *bits = static_cast<uint64_t>(n.signedValue) & maxUnsigned;
        return S_OK;
    }
    switch (n.form) {
    case Number::Form::Unsigned:
        if (isUnsigned ? n.unsignedValue > maxUnsigned
                       : n.unsignedValue > static_cast<uint64_t>(max))
            return DISP_E_OVERFLOW;
        *bits = n.unsignedValue;
        return S_OK;
    case Number::Form::Signed:
    case Number::Form::Currency: {
        int64_t v = n.form == Number::Form::Signed ? n.signedValue : CurrencyToInteger(n.currency);
        if (isUnsigned ? (v < 0 || static_cast<uint64_t>(v) > maxUnsigned) : (v < min || v > max))
            return DISP_E_OVERFLOW;
        *bits = static_cast<uint64_t>(v);
        return S_OK;
    }
    case Number::Form::Real:
        break;
    }
    if (std::isnan(n.realValue))
        return DISP_E_OVERFLOW;
    double r = RoundHalfEven(n.realValue);
    if (isUnsigned) {
        if (r < 0 || r >= kTwoTo64 ||
            (maxUnsigned != UINT64_MAX && r > static_cast<double>(maxUnsigned)))
            return DISP_E_OVERFLOW;
        *bits = static_cast<uint64_t>(r);
        return S_OK;
    }
    if (r < -kTwoTo63 || r >= kTwoTo63)
        return DISP_E_OVERFLOW;
    auto v = static_cast<int64_t>(r);
    if (v < min || v > max)
        return DISP_E_OVERFLOW;
    *bits = static_cast<uint64_t>(v);
    return S_OK;
}

HRESULT ToCurrency(const Number& n, int64_t* out) {
    switch (n.form) {
    case Number::Form::Currency:
        *out = n.currency;
        return S_OK;
    case Number::Form::Signed:
        return __builtin_mul_overflow(n.signedValue, kCurrencyScale, out) ? DISP_E_OVERFLOW : S_OK;
    case Number::Form::Unsigned:
        return DISP_E_OVERFLOW; // above INT64_MAX, far above the currency range
    case Number::Form::Real:
        break;
    }
    if (std::isnan(n.realValue))
        return DISP_E_OVERFLOW;
    double r = RoundHalfEven(n.realValue * kCurrencyScale);
    if (r < -kTwoTo63 || r >= kTwoTo63)
        return DISP_E_OVERFLOW;
    *out = static_cast<int64_t>(r);
    return S_OK;
}

HRESULT DateFromNumber(const Number& n, DATE* out) {
    double d = ToDouble(n);
    if (!(d > kvwin::kMinAutomationDate - 1.0 && d < kvwin::kMaxAutomationDate + 1.0))
        return DISP_E_OVERFLOW;
    *out = d;
    return S_OK;
}

// The text as the number and date readers see it: up to its first NUL, as
// Windows reads a BSTR there as a C string.
std::u16string_view TextOf(BSTR text) {
    std::u16string_view all(text == nullptr ? u"" : text, SysStringLen(text));
    return all.substr(0, all.find(u'\0'));
}

HRESULT NumberFromText(BSTR text, Number* out) {
    ParsedNumber parsed;
    switch (kvwin::oleaut::ParseNumberText(TextOf(text), &parsed)) {
    case ParseResult::NotANumber:
        return DISP_E_TYPEMISMATCH;
    case ParseResult::OutOfRange:
        return DISP_E_OVERFLOW;
    case ParseResult::Ok:
        break;
    }
    switch (parsed.form) {
    case ParsedNumber::Form::Signed:
        out->form = Number::Form::Signed;
        out->signedValue = parsed.signedValue;
        break;
    case ParsedNumber::Form::Unsigned:
        out->form = Number::Form::Unsigned;
        out->unsignedValue = parsed.unsignedValue;
        break;
    case ParsedNumber::Form::Real:
        out->form = Number::Form::Real;
        out->realValue = parsed.realValue;
        break;
    }
    return S_OK;
}

// The number a non-text value stands for; DISP_E_TYPEMISMATCH when it
// stands for none.
HRESULT NumberOf(const VARIANT& v, Number* out) {
    switch (v.vt) {
    case VT_EMPTY:
        out->form = Number::Form::Signed;
        out->signedValue = 0;
        return S_OK;
    case VT_I1:
        out->signedValue = v.cVal;
        return S_OK;
    case VT_I2:
        out->signedValue = v.iVal;
        return S_OK;
    case VT_I4:
        out->signedValue = v.lVal;
        return S_OK;
    case VT_INT:
        out->signedValue = v.intVal;
        return S_OK;
    case VT_I8:
        out->signedValue = v.llVal;
        return S_OK;
    case VT_UI1:
        out->signedValue = v.bVal;
        return S_OK;
    case VT_UI2:
        out->signedValue = v.uiVal;
        return S_OK;
    case VT_UI4:
        out->signedValue = v.ulVal;
        return S_OK;
    case VT_UINT:
        out->signedValue = v.uintVal;
        return S_OK;
    case VT_UI8:
        if (v.ullVal > static_cast<uint64_t>(INT64_MAX)) {
            out->form = Number::Form::Unsigned;
            out->unsignedValue = v.ullVal;
        } else {
            out->signedValue = static_cast<int64_t>(v.ullVal);
        }
        return S_OK;
    case VT_BOOL:
        out->signedValue = v.boolVal ? -1 : 0;
        out->fromBool = true;
        return S_OK;
    case VT_R4:
        out->form = Number::Form::Real;
        out->realValue = v.fltVal;
        return S_OK;
    case VT_R8:
    case VT_DATE:
        out->form = Number::Form::Real;
        out->realValue = v.dblVal;
        return S_OK;
    case VT_CY:
        out->form = Number::Form::Currency;
        out->currency = v.cyVal.int64;
        return S_OK;
    case VT_BSTR:
        return NumberFromText(v.bstrVal, out);
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT TextFromAscii(const std::string& ascii, BSTR* out) {
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(ascii.size()));
    if (text == nullptr)
        return E_OUTOFMEMORY;
    for (size_t i = 0; i < ascii.size(); ++i)
        text[i] = static_cast<unsigned char>(ascii[i]);
    *out = text;
    return S_OK;
}

HRESULT ToText(const VARIANT& v, USHORT flags, BSTR* out) {
    switch (v.vt) {
    case VT_EMPTY:
        return TextFromAscii("", out);
    case VT_BOOL:
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            return TextFromAscii(v.boolVal ? "True" : "False", out);
        return TextFromAscii(v.boolVal ? "-1" : "0", out);
    case VT_DATE: {
        std::string text = kvwin::oleaut::FormatDate(v.date);
        if (text.empty())
            return DISP_E_OVERFLOW;
        return TextFromAscii(text, out);
    }
    case VT_R4:
        return TextFromAscii(kvwin::oleaut::FormatReal(v.fltVal, 7), out);
    case VT_R8:
        return TextFromAscii(kvwin::oleaut::FormatReal(v.dblVal, 15), out);
    case VT_CY:
        return TextFromAscii(kvwin::oleaut::FormatCurrency(v.cyVal.int64), out);
    default:
        break;
    }
    Number n;
    HRESULT hr = NumberOf(v, &n);
    if (FAILED(hr))
        return hr;
    if (n.form == Number::Form::Unsigned)
        return TextFromAscii(std::to_string(n.unsignedValue), out);
    return TextFromAscii(std::to_string(n.signedValue), out);
}

HRESULT ToBool(const VARIANT& v, VARIANT_BOOL* out) {
    if (v.vt == VT_BSTR) {
        bool value = false;
        if (kvwin::oleaut::ParseBoolText(TextOf(v.bstrVal), &value)) {
            *out = value ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        }
    }
    Number n;
    HRESULT hr = NumberOf(v, &n);
    if (FAILED(hr))
        return hr;
    *out = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

HRESULT ToDate(const VARIANT& v, DATE* out) {
    if (v.vt == VT_BSTR) {
        switch (kvwin::oleaut::ParseDateText(TextOf(v.bstrVal), out)) {
        case ParseResult::Ok:
            return S_OK;
        case ParseResult::OutOfRange:
            return DISP_E_OVERFLOW;
        case ParseResult::NotANumber:
            return DISP_E_TYPEMISMATCH;
        }
    }
    Number n;
    HRESULT hr = NumberOf(v, &n);
    if (FAILED(hr))
        return hr;
    return DateFromNumber(n, out);
}

HRESULT ToReal(const VARIANT& v, bool single, VARIANT* result) {
    Number n;
    HRESULT hr = NumberOf(v, &n);
    if (FAILED(hr))
        return hr;
    double d = ToDouble(n);
    if (!single) {
        result->dblVal = d;
        return S_OK;
    }
    if (std::isfinite(d) && std::fabs(d) > 3.402823466e38)
        return DISP_E_OVERFLOW;
    result->fltVal = static_cast<float>(d);
    return S_OK;
}

struct IntegerTarget {
    VARTYPE vt;
    bool isUnsigned;
    int64_t min, max;
    uint64_t maxUnsigned;
};

constexpr IntegerTarget kIntegerTargets[] = {
    {VT_I1, false, INT8_MIN, INT8_MAX, 0},   {VT_I2, false, INT16_MIN, INT16_MAX, 0},
    {VT_I4, false, INT32_MIN, INT32_MAX, 0}, {VT_INT, false, INT32_MIN, INT32_MAX, 0},
    {VT_I8, false, INT64_MIN, INT64_MAX, 0}, {VT_UI1, true, 0, 0, UINT8_MAX},
    {VT_UI2, true, 0, 0, UINT16_MAX},        {VT_UI4, true, 0, 0, UINT32_MAX},
    {VT_UINT, true, 0, 0, UINT32_MAX},       {VT_UI8, true, 0, 0, UINT64_MAX},
};

HRESULT ToIntegerType(const VARIANT& v, const IntegerTarget& target, VARIANT* result) {
    Number n;
    HRESULT hr = NumberOf(v, &n);
    if (FAILED(hr))
        return hr;
    uint64_t bits = 0;
    hr = ToInteger(n, target.isUnsigned, target.min, target.max, target.maxUnsigned, &bits);
    if (FAILED(hr))
        return hr;
    switch (target.vt) {
    case VT_I1:
    case VT_UI1:
        result->bVal = static_cast<BYTE>(bits);
        break;
    case VT_I2:
    case VT_UI2:
        result->uiVal = static_cast<USHORT>(bits);
        break;
    case VT_I4:
    case VT_INT:
    case VT_UI4:
    case VT_UINT:
        result->ulVal = static_cast<ULONG>(bits);
        break;
    default:
        result->ullVal = bits;
        break;
    }
    return S_OK;
}

HRESULT ToInterface(const VARIANT& v, VARTYPE vt, VARIANT* result) {
    if (v.vt == VT_EMPTY) {
        result->punkVal = nullptr;
        return S_OK;
    }
    if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    if (v.punkVal == nullptr) {
        result->punkVal = nullptr;
        return S_OK;
    }
    void* object = nullptr;
    HRESULT hr =
        v.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
    if (FAILED(hr))
        return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
    result->punkVal = static_cast<IUnknown*>(object);
    return S_OK;
}

// The value of source (no reference) as type vt, in result (fresh).
HRESULT Coerce(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT* result) {
    VariantInit(result);
    if (source.vt == vt)
        return kvwin::oleaut::CopyValue(result, &source);
    if (vt == VT_EMPTY)
        return S_OK;
    if (source.vt == VT_NULL || vt == VT_NULL)
        return source.vt == VT_EMPTY && vt == VT_NULL ? (result->vt = VT_NULL, S_OK)
                                                      : DISP_E_TYPEMISMATCH;
    if ((source.vt & VT_ARRAY) || (vt & VT_ARRAY))
        return DISP_E_TYPEMISMATCH;
    HRESULT hr = DISP_E_TYPEMISMATCH;
    switch (vt) {
    case VT_BSTR:
        hr = ToText(source, flags, &result->bstrVal);
        break;
    case VT_BOOL:
        hr = ToBool(source, &result->boolVal);
        break;
    case VT_DATE:
        hr = ToDate(source, &result->date);
        break;
    case VT_R4:
        hr = ToReal(source, true, result);
        break;
    case VT_R8:
        hr = ToReal(source, false, result);
        break;
    case VT_CY: {
        Number n;
        hr = NumberOf(source, &n);
        if (SUCCEEDED(hr))
            hr = ToCurrency(n, &result->cyVal.int64);
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH:
        hr = ToInterface(source, vt, result);
        break;
    default:
        for (const IntegerTarget& target : kIntegerTargets)
            if (target.vt == vt)
                hr = ToIntegerType(source, target, result);
        break;
    }
    if (FAILED(hr))
        return hr;
    result->vt = vt;
    return S_OK;
}

bool IsSupportedTarget(VARTYPE vt) {
    if (vt & VT_BYREF)
        return false;
    if (vt & VT_ARRAY)
        return kvwin::oleaut::IsValidVariantType(vt);
    switch (vt) {
    case VT_VARIANT:
    case VT_DECIMAL:
        return false;
    default:
        return kvwin::oleaut::IsValidVariantType(vt);
    }
}

} // namespace

STDAPI VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID /*lcid*/,
                           USHORT wFlags, VARTYPE vt) {
    if (pvargDest == nullptr || pvarSrc == nullptr)
        return E_INVALIDARG;
    if (!kvwin::oleaut::IsValidVariantType(pvarSrc->vt) || !IsSupportedTarget(vt))
        return DISP_E_BADVARTYPE;
    VARIANT view;
    HRESULT hr = kvwin::oleaut::Dereference(pvarSrc, &view);
    if (FAILED(hr))
        return hr;
    if (view.vt == VT_DECIMAL)
        return DISP_E_BADVARTYPE;
    VARIANT result;
    hr = Coerce(view, wFlags, vt, &result);
    if (FAILED(hr))
        return hr;
    // The source may be the destination: the result is already separate.
    hr = VariantClear(pvargDest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *pvargDest = result;
    return S_OK;
}

STDAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags,
                         VARTYPE vt) {
    return VariantChangeTypeEx(pvargDest, pvarSrc, 0, wFlags, vt);
}
