// The Helper object: its interface table, its members' lifetime, and its
// methods. The system queries are served by system_methods, the upload
// members by upload_members.cpp, the string code and the encryption members
// by string_code and encryption_methods.
#include "helper_object.h"

#include <oleauto.h>

#include "encryption_methods.h"
#include "string_code.h"
#include "system_methods.h"

namespace kvhelper {

kvwin::com::InterfaceTable Helper::Interfaces() {
    static constexpr kvwin::com::InterfaceEntry kTable[] = {
        kvwin::com::Entry<Helper, IHelper>(IID_IHelper),
        kvwin::com::Entry<Helper, IDispatch, IHelper>(IID_IDispatch),
        kvwin::com::Entry<Helper, ISupportErrorInfo>(IID_ISupportErrorInfo),
    };
    return kTable;
}

Helper::~Helper() {
    SysFreeString(uploadedFileName_);
}

HRESULT Helper::FinalConstruct() {
    uploadedFileName_ = SysAllocString(OLESTR(""));
    return uploadedFileName_ ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP Helper::KVSleep(LONG lngMilliSeconds) {
    return SleepMethod(lngMilliSeconds);
}

STDMETHODIMP Helper::get_KVRegRead(BSTR strRoot, BSTR strKey, BSTR strValueName, BSTR* pVal) {
    return RegReadMethod(strRoot, strKey, strValueName, pVal);
}

STDMETHODIMP Helper::get_KVGetTime(BSTR strFormat, LONG timeDelta, LONG boolUserDate,
                                   VARIANT datDate, BSTR* pVal) {
    return GetTimeMethod(strFormat, timeDelta, boolUserDate, datDate, pVal);
}

// Accepted and ignored: pages call it, and it runs nothing.
STDMETHODIMP Helper::RunShellHidden(BSTR strFileName) {
    return S_OK;
}

STDMETHODIMP Helper::get_KVGetVersionEx(BSTR* pVal) {
    return GetVersionExMethod(pVal);
}

STDMETHODIMP Helper::get_KVGetCurrentUserName(BSTR* pVal) {
    return GetCurrentUserNameMethod(pVal);
}

STDMETHODIMP Helper::get_KVEncodeString(BSTR strString, BSTR* pVal) {
    return EncodeStringMethod(strString, pVal);
}

STDMETHODIMP Helper::KVEncrypt(BSTR bstrPlainText, BSTR bstrEncryptionKey,
                               BSTR* bstrEncryptedText) {
    return EncryptMethod(this, bstrPlainText, bstrEncryptionKey, bstrEncryptedText);
}

STDMETHODIMP Helper::KVDecrypt(BSTR bstrEncryptedText, BSTR bstrEncryptionKey,
                               BSTR* bstrPlainText) {
    return DecryptMethod(this, bstrEncryptedText, bstrEncryptionKey, bstrPlainText);
}

} // namespace kvhelper
