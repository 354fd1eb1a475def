// IHelper's system queries. A method that fails leaves its result unset; the
// narrow results are widened with the machine's ANSI code page.
#include "system_methods.h"

#include <oleauto.h>
#include <synchapi.h>

#include "ansi_text.h"
#include "bstr_result.h"
#include "error_report.h"
#include "error_texts.h"
#include "narrow_text.h"
#include "registry_text.h"
#include "time_text.h"
#include "user_name.h"
#include "version_text.h"

namespace kvhelper {

namespace {

HRESULT ReturnAnsiText(const std::string& text, BSTR* pVal) {
    return ReturnText(FromAnsi(text), pVal);
}

} // namespace

HRESULT SleepMethod(LONG lngMilliSeconds) {
    // A negative count would be an endless wait as a DWORD: it returns at once.
    if (lngMilliSeconds >= 0)
        Sleep(static_cast<DWORD>(lngMilliSeconds));
    return S_OK;
}

HRESULT RegReadMethod(BSTR strRoot, BSTR strKey, BSTR strValueName, BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    std::string key, valueName;
    if (!NarrowBytewise(strKey, &key) || !NarrowBytewise(strValueName, &valueName)) {
        ReportError(kInvalidNameText);
        return E_INVALIDARG;
    }
    RegistryText value = ReadRegistryText(ToAnsi(strRoot), key, valueName);
    if (value.errorText != nullptr)
        ReportError(value.errorText);
    if (FAILED(value.status))
        return value.status;
    return ReturnAnsiText(value.text, pVal);
}

HRESULT GetTimeMethod(BSTR strFormat, LONG timeDelta, LONG boolUserDate, const VARIANT& datDate,
                      BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    std::string pattern;
    if (!NarrowBytewise(strFormat, &pattern)) {
        ReportError(kInvalidFormatText);
        return E_INVALIDARG;
    }
    if (boolUserDate == 0)
        return ReturnAnsiText(FormatCurrentTime(pattern, timeDelta), pVal);
    // Exactly a date: no reference, and nothing that could be converted to one.
    if (V_VT(&datDate) != VT_DATE) {
        ReportError(kInvalidDateText);
        return E_FAIL;
    }
    return ReturnAnsiText(FormatAutomationDate(pattern, V_DATE(&datDate), timeDelta), pVal);
}

HRESULT GetVersionExMethod(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return ReturnAnsiText(DescribeOperatingSystem(), pVal);
}

HRESULT GetCurrentUserNameMethod(BSTR* pVal) {
    if (pVal == nullptr)
        return E_POINTER;
    return ReturnAnsiText(CurrentUserName(), pVal);
}

} // namespace kvhelper
