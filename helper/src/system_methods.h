// The system queries of IHelper as COM methods: argument narrowing,
// error-info records and results as automation strings. The Helper object's
// methods of the same names call these.
#pragma once

#include <oaidl.h>

namespace kvhelper {

HRESULT SleepMethod(LONG lngMilliSeconds);
HRESULT RegReadMethod(BSTR strRoot, BSTR strKey, BSTR strValueName, BSTR* pVal);
HRESULT GetTimeMethod(BSTR strFormat, LONG timeDelta, LONG boolUserDate, const VARIANT& datDate,
                      BSTR* pVal);
HRESULT GetVersionExMethod(BSTR* pVal);
HRESULT GetCurrentUserNameMethod(BSTR* pVal);

} // namespace kvhelper
