// Setting the calling thread's error info in one call, and the usual
// ISupportErrorInfo of a class whose interfaces all report through it.
#pragma once

#include <oaidl.h>

namespace kvwin::com {

// Creates an error-info record with these fields and installs it as the
// thread's record (replacing any). Null texts stand for empty ones. When the
// record cannot be created, nothing is installed and the failure returned.
HRESULT SetErrorRecord(REFGUID iid, LPCOLESTR source, LPCOLESTR description,
                       LPCOLESTR helpFile = nullptr, DWORD helpContext = 0);

// ISupportErrorInfo answering S_OK for the listed interfaces, S_FALSE for
// every other.
template <const IID&... Iids> class SupportsErrorInfo : public ISupportErrorInfo {
  public:
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override {
        return (IsEqualIID(riid, Iids) || ...) ? S_OK : S_FALSE;
    }
};

} // namespace kvwin::com
