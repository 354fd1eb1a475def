// The error-info record (IErrorInfo and ICreateErrorInfo on one object) and
// the calling thread's slot for it: SetErrorInfo installs a record,
// GetErrorInfo hands it over and empties the slot.
#include <oleauto.h>

#include <atomic>
#include <new>
#include <string>

#include "com/com_thread_state.h"

namespace {

class ErrorRecord final : public IErrorInfo, public ICreateErrorInfo {
  public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo) {
            *ppv = static_cast<IErrorInfo*>(this);
        } else if (riid == IID_ICreateErrorInfo) {
            *ppv = static_cast<ICreateErrorInfo*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // Records may be handed from thread to thread, so the count is atomic.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHODIMP GetGUID(GUID* pGUID) override {
        if (!pGUID)
            return E_INVALIDARG;
        *pGUID = guid_;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* out) override { return Copy(source_, out); }
    STDMETHODIMP GetDescription(BSTR* out) override { return Copy(description_, out); }
    STDMETHODIMP GetHelpFile(BSTR* out) override { return Copy(helpFile_, out); }
    STDMETHODIMP GetHelpContext(DWORD* out) override {
        if (!out)
            return E_INVALIDARG;
        *out = helpContext_;
        return S_OK;
    }

    STDMETHODIMP SetGUID(REFGUID rguid) override {
        guid_ = rguid;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR text) override { return Assign(text, &source_); }
    STDMETHODIMP SetDescription(LPOLESTR text) override { return Assign(text, &description_); }
    STDMETHODIMP SetHelpFile(LPOLESTR text) override { return Assign(text, &helpFile_); }
    STDMETHODIMP SetHelpContext(DWORD context) override {
        helpContext_ = context;
        return S_OK;
    }

  private:
    ~ErrorRecord() = default;

    // A null text stands for the empty one.
    static HRESULT Assign(LPCOLESTR text, std::u16string* field) {
        if (text)
            field->assign(text);
        else
            field->clear();
        return S_OK;
    }
    // The caller owns the copy.
    static HRESULT Copy(const std::u16string& field, BSTR* out) {
        if (!out)
            return E_INVALIDARG;
        *out = SysAllocStringLen(field.data(), static_cast<UINT>(field.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    std::atomic<ULONG> refs_{1};
    GUID guid_{};
    std::u16string source_;
    std::u16string description_;
    std::u16string helpFile_;
    DWORD helpContext_ = 0;
};

} // namespace

STDAPI CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo)
        return E_INVALIDARG;
    auto* record = new (std::nothrow) ErrorRecord;
    *pperrinfo = record ? static_cast<ICreateErrorInfo*>(record) : nullptr;
    return record ? S_OK : E_OUTOFMEMORY;
}

STDAPI SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0)
        return E_INVALIDARG;
    kvwin::com::ComThreadState& thread = kvwin::com::CurrentComThread();
    // Take the new reference before dropping the old one: they may be the
    // same record.
    if (perrinfo)
        perrinfo->AddRef();
    thread.ReleaseErrorInfo();
    thread.errorInfo = perrinfo;
    return S_OK;
}

STDAPI GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo) {
    if (dwReserved != 0 || !pperrinfo)
        return E_INVALIDARG;
    kvwin::com::ComThreadState& thread = kvwin::com::CurrentComThread();
    *pperrinfo = thread.errorInfo;
    thread.errorInfo = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}
