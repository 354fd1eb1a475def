// SetErrorRecord: CreateErrorInfo, the fields, SetErrorInfo, in one call.
#include <kvwin/error_record.h>

#include <oleauto.h>

namespace kvwin::com {

HRESULT SetErrorRecord(REFGUID iid, LPCOLESTR source, LPCOLESTR description, LPCOLESTR helpFile,
                       DWORD helpContext) {
    ICreateErrorInfo* create = nullptr;
    HRESULT hr = CreateErrorInfo(&create);
    if (FAILED(hr))
        return hr;
    create->SetGUID(iid);
    create->SetSource(const_cast<LPOLESTR>(source));
    create->SetDescription(const_cast<LPOLESTR>(description));
    create->SetHelpFile(const_cast<LPOLESTR>(helpFile));
    create->SetHelpContext(helpContext);
    IErrorInfo* record = nullptr;
    hr = create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&record));
    create->Release();
    if (FAILED(hr))
        return hr;
    hr = SetErrorInfo(0, record);
    record->Release();
    return hr;
}

} // namespace kvwin::com
