// IHelper, the dual interface of the Helper class: its methods in DISPID
// order after IDispatch's, with COM's signatures. Property gets carry the
// get_ prefix; results are [out, retval] parameters owned by the caller.
#pragma once

#include <oaidl.h>

namespace kvhelper {

struct IHelper : IDispatch {
    // DISPID 1
    STDMETHOD(KVSleep)(LONG lngMilliSeconds) PURE;
    // DISPID 2
    STDMETHOD(get_KVRegRead)(BSTR strRoot, BSTR strKey, BSTR strValueName, BSTR* pVal) PURE;
    // DISPID 3
    STDMETHOD(get_KVGetTime)
    (BSTR strFormat, LONG timeDelta, LONG boolUserDate, VARIANT datDate, BSTR* pVal) PURE;
    // DISPID 4
    STDMETHOD(RunShellHidden)(BSTR strFileName) PURE;
    // DISPID 5
    STDMETHOD(get_KVGetVersionEx)(BSTR* pVal) PURE;
    // DISPID 6
    STDMETHOD(ParseAndSaveFile)
    (VARIANT* buf, BSTR strPathName, INT intTotalBytes, INT intCodePage) PURE;
    // DISPID 7
    STDMETHOD(get_GetUploadedFileName)(BSTR* pVal) PURE;
    // DISPID 8
    STDMETHOD(get_GetUploadedErrors)(BSTR* pVal) PURE;
    // DISPID 9
    STDMETHOD(get_FormFieldValue)(BSTR strFieldName, VARIANT* pVal) PURE;
    // DISPID 10
    STDMETHOD(get_FormFieldCount)(LONG* pVal) PURE;
    // DISPID 11
    STDMETHOD(get_FormFieldKey)(LONG intIndex, BSTR* pVal) PURE;
    // DISPID 12
    STDMETHOD(get_FormFieldValueAt)(LONG intIndex, VARIANT* pVal) PURE;
    // DISPID 13
    STDMETHOD(get_KVGetCurrentUserName)(BSTR* pVal) PURE;
    // DISPID 14
    STDMETHOD(get_KVEncodeString)(BSTR strString, BSTR* pVal) PURE;
    // DISPID 15
    STDMETHOD(KVEncrypt)(BSTR bstrPlainText, BSTR bstrEncryptionKey, BSTR* bstrEncryptedText) PURE;
    // DISPID 16
    STDMETHOD(KVDecrypt)(BSTR bstrEncryptedText, BSTR bstrEncryptionKey, BSTR* bstrPlainText) PURE;
};

// The DISPIDs, in the interface's order.
enum HelperDispId : DISPID {
    kDispKVSleep = 1,
    kDispKVRegRead = 2,
    kDispKVGetTime = 3,
    kDispRunShellHidden = 4,
    kDispKVGetVersionEx = 5,
    kDispParseAndSaveFile = 6,
    kDispGetUploadedFileName = 7,
    kDispGetUploadedErrors = 8,
    kDispFormFieldValue = 9,
    kDispFormFieldCount = 10,
    kDispFormFieldKey = 11,
    kDispFormFieldValueAt = 12,
    kDispKVGetCurrentUserName = 13,
    kDispKVEncodeString = 14,
    kDispKVEncrypt = 15,
    kDispKVDecrypt = 16,
};

} // namespace kvhelper
