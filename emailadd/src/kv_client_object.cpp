// KVClient's members as COM calls: strings in and out as automation
// strings, failures as HRESULTs with error records.
#include "kv_client_object.h"

#include <oleauto.h>

#include <string>

namespace kvemailadd {

namespace {

std::u16string_view View(BSTR text) {
    return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

} // namespace

kvwin::com::InterfaceTable KVClientObject::Interfaces() {
    using kvwin::com::Entry;
    static constexpr kvwin::com::InterfaceEntry kTable[] = {
        Entry<KVClientObject, _KVClient>(IID__KVClient),
        Entry<KVClientObject, IDispatch, _KVClient>(IID_IDispatch),
        Entry<KVClientObject, ISupportErrorInfo>(IID_ISupportErrorInfo),
    };
    return kTable;
}

HRESULT KVClientObject::Report(VbError error) {
    if (error == VbError::None)
        return S_OK;
    kvwin::com::SetErrorRecord(IID__KVClient, kErrorSource, VbErrorDescription(error));
    return VbErrorHResult(error);
}

HRESULT KVClientObject::GetText(const std::u16string& text, BSTR* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!*pVal)
        return Report(VbError::OutOfMemory);
    return S_OK;
}

STDMETHODIMP KVClientObject::get_WorkgroupURL(BSTR* pVal) {
    return GetText(client_.WorkgroupURL(), pVal);
}

STDMETHODIMP KVClientObject::put_WorkgroupURL(BSTR pstrValue) {
    return Report(client_.PutWorkgroupURL(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_UseFieldNames(VARIANT_BOOL* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = client_.UseFieldNames();
    return S_OK;
}

STDMETHODIMP KVClientObject::put_UseFieldNames(VARIANT_BOOL pblnValue) {
    client_.PutUseFieldNames(pblnValue);
    return S_OK;
}

STDMETHODIMP KVClientObject::get_AddInterface(BSTR* pVal) {
    return GetText(client_.AddInterface(), pVal);
}

STDMETHODIMP KVClientObject::put_AddInterface(BSTR pstrValue) {
    return Report(client_.PutAddInterface(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_HTTPTimeout(LONG* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = client_.HTTPTimeout();
    return S_OK;
}

STDMETHODIMP KVClientObject::put_HTTPTimeout(LONG plngValue) {
    client_.PutHTTPTimeout(plngValue);
    return S_OK;
}

STDMETHODIMP KVClientObject::get_HTTPConnectTimeout(LONG* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = client_.HTTPConnectTimeout();
    return S_OK;
}

STDMETHODIMP KVClientObject::put_HTTPConnectTimeout(LONG plngValue) {
    client_.PutHTTPConnectTimeout(plngValue);
    return S_OK;
}

STDMETHODIMP KVClientObject::get_TempDirectoryForAttachments(BSTR* pVal) {
    return GetText(client_.TempDirectoryForAttachments(), pVal);
}

STDMETHODIMP KVClientObject::put_TempDirectoryForAttachments(BSTR pstrValue) {
    return Report(client_.PutTempDirectoryForAttachments(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_WindowsAuthenticationType(SHORT* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = client_.WindowsAuthenticationType();
    return S_OK;
}

STDMETHODIMP KVClientObject::put_WindowsAuthenticationType(SHORT pintValue) {
    client_.PutWindowsAuthenticationType(pintValue);
    return S_OK;
}

STDMETHODIMP KVClientObject::get_WindowsUserName(BSTR* pVal) {
    return GetText(client_.WindowsUserName(), pVal);
}

STDMETHODIMP KVClientObject::put_WindowsUserName(BSTR pstrValue) {
    return Report(client_.PutWindowsUserName(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_WindowsUserPassword(BSTR* pVal) {
    return GetText(client_.WindowsUserPassword(), pVal);
}

STDMETHODIMP KVClientObject::put_WindowsUserPassword(BSTR pstrValue) {
    return Report(client_.PutWindowsUserPassword(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_ProxyServer(BSTR* pVal) {
    return GetText(client_.ProxyServer(), pVal);
}

STDMETHODIMP KVClientObject::put_ProxyServer(BSTR pstrValue) {
    return Report(client_.PutProxyServer(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_ProxyUser(BSTR* pVal) {
    return GetText(client_.ProxyUser(), pVal);
}

STDMETHODIMP KVClientObject::put_ProxyUser(BSTR pstrValue) {
    return Report(client_.PutProxyUser(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_ProxyUserPassword(BSTR* pVal) {
    return GetText(client_.ProxyUserPassword(), pVal);
}

STDMETHODIMP KVClientObject::put_ProxyUserPassword(BSTR pstrValue) {
    return Report(client_.PutProxyUserPassword(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_SSLClientCertificateName(BSTR* pVal) {
    return GetText(client_.SSLClientCertificateName(), pVal);
}

STDMETHODIMP KVClientObject::put_SSLClientCertificateName(BSTR pstrValue) {
    return Report(client_.PutSSLClientCertificateName(View(pstrValue)));
}

STDMETHODIMP KVClientObject::get_ReturnMessage(BSTR* pVal) {
    return GetText(client_.ReturnMessage(), pVal);
}

STDMETHODIMP KVClientObject::get_FaultCode(BSTR* pVal) {
    return GetText(client_.FaultCode(), pVal);
}

STDMETHODIMP KVClientObject::get_FaultMessage(BSTR* pVal) {
    return GetText(client_.FaultMessage(), pVal);
}

STDMETHODIMP KVClientObject::BeginAddRecord(VARIANT* pResult) {
    return Build(pResult, [&] { return client_.BeginAddRecord(); });
}

STDMETHODIMP KVClientObject::EndAddRecord(VARIANT* pResult) {
    return Build(pResult, [&] { return client_.EndAddRecord(); });
}

STDMETHODIMP KVClientObject::BeginAddAlert(VARIANT* pResult) {
    return Build(pResult, [&] { return client_.BeginAddAlert(); });
}

STDMETHODIMP KVClientObject::EndAddAlert(VARIANT* pResult) {
    return Build(pResult, [&] { return client_.EndAddAlert(); });
}

STDMETHODIMP KVClientObject::SetAssigneeField(BSTR pstrAssigneeName, BSTR pstrAssigneeValue,
                                              VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetAssigneeField(View(pstrAssigneeName), View(pstrAssigneeValue));
    });
}

STDMETHODIMP KVClientObject::SetDateField(BSTR pstrDateName, BSTR pstrDateValue, VARIANT* pResult) {
    return Build(pResult,
                 [&] { return client_.SetDateField(View(pstrDateName), View(pstrDateValue)); });
}

STDMETHODIMP KVClientObject::SetFloatField(BSTR pstrFloatName, BSTR pstrFloatValue,
                                           VARIANT* pResult) {
    return Build(pResult,
                 [&] { return client_.SetFloatField(View(pstrFloatName), View(pstrFloatValue)); });
}

STDMETHODIMP KVClientObject::SetIntegerField(BSTR pstrIntegerName, BSTR pstrIntegerValue,
                                             VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetIntegerField(View(pstrIntegerName), View(pstrIntegerValue));
    });
}

STDMETHODIMP KVClientObject::SetPulldownField(BSTR pstrPulldownName, BSTR pstrPulldownValue,
                                              VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetPulldownField(View(pstrPulldownName), View(pstrPulldownValue));
    });
}

STDMETHODIMP KVClientObject::SetRelNumField(BSTR pstrRelNumName, BSTR pstrRelNumValue1,
                                            BSTR pstrRelNumValue2, BSTR pstrRelNumValue3,
                                            BSTR pstrRelNumValue4, VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetRelNumField(View(pstrRelNumName), View(pstrRelNumValue1),
                                      View(pstrRelNumValue2), View(pstrRelNumValue3),
                                      View(pstrRelNumValue4));
    });
}

STDMETHODIMP KVClientObject::SetReporterField(BSTR pstrReporterName, BSTR pstrReporterValue,
                                              VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetReporterField(View(pstrReporterName), View(pstrReporterValue));
    });
}

STDMETHODIMP KVClientObject::SetStatusField(BSTR pstrStatusName, BSTR pstrStatusValue,
                                            VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetStatusField(View(pstrStatusName), View(pstrStatusValue));
    });
}

STDMETHODIMP KVClientObject::SetTextField(BSTR pstrTextName, BSTR pstrTextValue, VARIANT* pResult) {
    return Build(pResult,
                 [&] { return client_.SetTextField(View(pstrTextName), View(pstrTextValue)); });
}

STDMETHODIMP KVClientObject::SetTextAreaField(BSTR pstrTextAreaName, BSTR pstrTextAreaValue,
                                              VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetTextAreaField(View(pstrTextAreaName), View(pstrTextAreaValue));
    });
}

STDMETHODIMP KVClientObject::SetUrlField(BSTR pstrURLName, BSTR pstrURLValue, VARIANT* pResult) {
    return Build(pResult,
                 [&] { return client_.SetUrlField(View(pstrURLName), View(pstrURLValue)); });
}

STDMETHODIMP KVClientObject::SetYesNoField(BSTR pstrYesNoName, BSTR pstrYesNoValue,
                                           VARIANT* pResult) {
    return Build(pResult,
                 [&] { return client_.SetYesNoField(View(pstrYesNoName), View(pstrYesNoValue)); });
}

STDMETHODIMP KVClientObject::SetHistoryComment(BSTR pstrHistoryCommentValue, VARIANT* pResult) {
    return Build(pResult, [&] { return client_.SetHistoryComment(View(pstrHistoryCommentValue)); });
}

STDMETHODIMP KVClientObject::MakeVisibleToGroups(BSTR pstrVisibleToGroupList, VARIANT* pResult) {
    return Build(pResult,
                 [&] { return client_.MakeVisibleToGroups(View(pstrVisibleToGroupList)); });
}

STDMETHODIMP KVClientObject::SetNoAlert(VARIANT* pResult) {
    return Build(pResult, [&] { return client_.SetNoAlert(); });
}

STDMETHODIMP KVClientObject::SetRelativeAlert(BSTR pstrTimePeriod, BSTR pstrTimeDelta,
                                              BSTR pstrTimeDirection, BSTR pstrDateFieldName,
                                              BSTR pstrNotifyUsersList,
                                              BSTR pstrNotifyUserGroupsList, VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetRelativeAlert(View(pstrTimePeriod), View(pstrTimeDelta),
                                        View(pstrTimeDirection), View(pstrDateFieldName),
                                        View(pstrNotifyUsersList), View(pstrNotifyUserGroupsList));
    });
}

STDMETHODIMP KVClientObject::SetAbsoluteAlert(BSTR pstrAbsoluteDateTime, BSTR pstrNotifyUsersList,
                                              BSTR pstrNotifyUserGroupsList, VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetAbsoluteAlert(View(pstrAbsoluteDateTime), View(pstrNotifyUsersList),
                                        View(pstrNotifyUserGroupsList));
    });
}

STDMETHODIMP KVClientObject::SetRepeatAlert(BSTR pstrRepeatPeriod, BSTR pstrRepeatDelta,
                                            BSTR pstrStopRepeat, VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.SetRepeatAlert(View(pstrRepeatPeriod), View(pstrRepeatDelta),
                                      View(pstrStopRepeat));
    });
}

STDMETHODIMP KVClientObject::SetAlertAdditionalInfo(BSTR pstrAdditionalInfo, VARIANT* pResult) {
    return Build(pResult, [&] { return client_.SetAlertAdditionalInfo(View(pstrAdditionalInfo)); });
}

STDMETHODIMP KVClientObject::AttachFile(BSTR pstrAttachmentFileName, BSTR pstrAttachmentDescription,
                                        VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.AttachFile(View(pstrAttachmentFileName), View(pstrAttachmentDescription));
    });
}

STDMETHODIMP KVClientObject::AttachURL(BSTR pstrAttachmentURL, BSTR pstrAttachmentDescription,
                                       VARIANT* pResult) {
    return Build(pResult, [&] {
        return client_.AttachURL(View(pstrAttachmentURL), View(pstrAttachmentDescription));
    });
}

STDMETHODIMP KVClientObject::Execute(BSTR pstrCommandName, SHORT* pResult) {
    if (!pResult)
        return E_POINTER;
    *pResult = client_.Execute(View(pstrCommandName));
    return S_OK;
}

} // namespace kvemailadd
