// Helper, the one creatable class of KVHelper: IHelper (dual) and
// ISupportErrorInfo, aggregatable, apartment-threaded. The object owns its
// upload members from construction to its final release.
#pragma once

#include <string>

#include <kvwin/com_object.h>
#include <kvwin/dispatch_table.h>
#include <kvwin/error_record.h>

#include "form_fields.h"
#include "helper_identity.h"
#include "ihelper.h"

namespace kvhelper {

// IHelper's members for late binding, in DISPID order.
extern const kvwin::com::DispatchInterface kIHelperDescription;

class Helper : public kvwin::com::Dispatch<IHelper, kIHelperDescription>,
               public kvwin::com::SupportsErrorInfo<IID_IHelper> {
  public:
    static constexpr const CLSID& kClassId = CLSID_Helper;
    static kvwin::com::InterfaceTable Interfaces();

    Helper() = default;
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper();

    // Allocates the empty uploaded-file name; E_OUTOFMEMORY when it cannot.
    HRESULT FinalConstruct();

    STDMETHODIMP KVSleep(LONG lngMilliSeconds) override;
    STDMETHODIMP get_KVRegRead(BSTR strRoot, BSTR strKey, BSTR strValueName, BSTR* pVal) override;
    STDMETHODIMP get_KVGetTime(BSTR strFormat, LONG timeDelta, LONG boolUserDate, VARIANT datDate,
                               BSTR* pVal) override;
    STDMETHODIMP RunShellHidden(BSTR strFileName) override;
    STDMETHODIMP get_KVGetVersionEx(BSTR* pVal) override;
    STDMETHODIMP ParseAndSaveFile(VARIANT* buf, BSTR strPathName, INT intTotalBytes,
                                  INT intCodePage) override;
    STDMETHODIMP get_GetUploadedFileName(BSTR* pVal) override;
    STDMETHODIMP get_GetUploadedErrors(BSTR* pVal) override;
    STDMETHODIMP get_FormFieldValue(BSTR strFieldName, VARIANT* pVal) override;
    STDMETHODIMP get_FormFieldCount(LONG* pVal) override;
    STDMETHODIMP get_FormFieldKey(LONG intIndex, BSTR* pVal) override;
    STDMETHODIMP get_FormFieldValueAt(LONG intIndex, VARIANT* pVal) override;
    STDMETHODIMP get_KVGetCurrentUserName(BSTR* pVal) override;
    STDMETHODIMP get_KVEncodeString(BSTR strString, BSTR* pVal) override;
    STDMETHODIMP KVEncrypt(BSTR bstrPlainText, BSTR bstrEncryptionKey,
                           BSTR* bstrEncryptedText) override;
    STDMETHODIMP KVDecrypt(BSTR bstrEncryptedText, BSTR bstrEncryptionKey,
                           BSTR* bstrPlainText) override;

  private:
    BSTR uploadedFileName_ = nullptr;
    FormFields formFields_;
    std::string lastUploadMessage_;
};

} // namespace kvhelper
