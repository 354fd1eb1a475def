// The COM class KVClient: the dual interface _KVClient over a KVClient,
// with IDispatch served from the interface's description. Each member takes
// the caller's strings as they are (a null string as the empty one) and
// hands back new ones; a member that fails returns the Visual Basic error's
// HRESULT with an error record (source "KVEmailAdd.KVClient").
#pragma once

#include <kvwin/class_factory.h>
#include <kvwin/com_object.h>
#include <kvwin/error_record.h>
#include <oleauto.h>

#include "emailadd_identity.h"
#include "kv_client.h"
#include "kvclient_description.h"
#include "kvclient_interface.h"

namespace kvemailadd {

class KVClientObject : public kvwin::com::Dispatch<_KVClient, kKVClientInterface>,
                       public kvwin::com::SupportsErrorInfo<IID__KVClient> {
  public:
    static constexpr const CLSID& kClassId = CLSID_KVClient;
    static kvwin::com::InterfaceTable Interfaces();

    STDMETHODIMP get_WorkgroupURL(BSTR* pVal) override;
    STDMETHODIMP put_WorkgroupURL(BSTR pstrValue) override;
    STDMETHODIMP get_UseFieldNames(VARIANT_BOOL* pVal) override;
    STDMETHODIMP put_UseFieldNames(VARIANT_BOOL pblnValue) override;
    STDMETHODIMP get_AddInterface(BSTR* pVal) override;
    STDMETHODIMP put_AddInterface(BSTR pstrValue) override;
    STDMETHODIMP get_HTTPTimeout(LONG* pVal) override;
    STDMETHODIMP put_HTTPTimeout(LONG plngValue) override;
    STDMETHODIMP get_HTTPConnectTimeout(LONG* pVal) override;
    STDMETHODIMP put_HTTPConnectTimeout(LONG plngValue) override;
    STDMETHODIMP get_TempDirectoryForAttachments(BSTR* pVal) override;
    STDMETHODIMP put_TempDirectoryForAttachments(BSTR pstrValue) override;
    STDMETHODIMP get_WindowsAuthenticationType(SHORT* pVal) override;
    STDMETHODIMP put_WindowsAuthenticationType(SHORT pintValue) override;
    STDMETHODIMP get_WindowsUserName(BSTR* pVal) override;
    STDMETHODIMP put_WindowsUserName(BSTR pstrValue) override;
    STDMETHODIMP get_WindowsUserPassword(BSTR* pVal) override;
    STDMETHODIMP put_WindowsUserPassword(BSTR pstrValue) override;
    STDMETHODIMP get_ProxyServer(BSTR* pVal) override;
    STDMETHODIMP put_ProxyServer(BSTR pstrValue) override;
    STDMETHODIMP get_ProxyUser(BSTR* pVal) override;
    STDMETHODIMP put_ProxyUser(BSTR pstrValue) override;
    STDMETHODIMP get_ProxyUserPassword(BSTR* pVal) override;
    STDMETHODIMP put_ProxyUserPassword(BSTR pstrValue) override;
    STDMETHODIMP get_SSLClientCertificateName(BSTR* pVal) override;
    STDMETHODIMP put_SSLClientCertificateName(BSTR pstrValue) override;
    STDMETHODIMP get_ReturnMessage(BSTR* pVal) override;
    STDMETHODIMP get_FaultCode(BSTR* pVal) override;
    STDMETHODIMP get_FaultMessage(BSTR* pVal) override;
    STDMETHODIMP BeginAddRecord(VARIANT* pResult) override;
    STDMETHODIMP EndAddRecord(VARIANT* pResult) override;
    STDMETHODIMP BeginAddAlert(VARIANT* pResult) override;
    STDMETHODIMP EndAddAlert(VARIANT* pResult) override;
    STDMETHODIMP SetAssigneeField(BSTR pstrAssigneeName, BSTR pstrAssigneeValue,
                                  VARIANT* pResult) override;
    STDMETHODIMP SetDateField(BSTR pstrDateName, BSTR pstrDateValue, VARIANT* pResult) override;
    STDMETHODIMP SetFloatField(BSTR pstrFloatName, BSTR pstrFloatValue, VARIANT* pResult) override;
    STDMETHODIMP SetIntegerField(BSTR pstrIntegerName, BSTR pstrIntegerValue,
                                 VARIANT* pResult) override;
    STDMETHODIMP SetPulldownField(BSTR pstrPulldownName, BSTR pstrPulldownValue,
                                  VARIANT* pResult) override;
    STDMETHODIMP SetRelNumField(BSTR pstrRelNumName, BSTR pstrRelNumValue1, BSTR pstrRelNumValue2,
                                BSTR pstrRelNumValue3, BSTR pstrRelNumValue4,
                                VARIANT* pResult) override;
    STDMETHODIMP SetReporterField(BSTR pstrReporterName, BSTR pstrReporterValue,
                                  VARIANT* pResult) override;
    STDMETHODIMP SetStatusField(BSTR pstrStatusName, BSTR pstrStatusValue,
                                VARIANT* pResult) override;
    STDMETHODIMP SetTextField(BSTR pstrTextName, BSTR pstrTextValue, VARIANT* pResult) override;
    STDMETHODIMP SetTextAreaField(BSTR pstrTextAreaName, BSTR pstrTextAreaValue,
                                  VARIANT* pResult) override;
    STDMETHODIMP SetUrlField(BSTR pstrURLName, BSTR pstrURLValue, VARIANT* pResult) override;
    STDMETHODIMP SetYesNoField(BSTR pstrYesNoName, BSTR pstrYesNoValue, VARIANT* pResult) override;
    STDMETHODIMP SetHistoryComment(BSTR pstrHistoryCommentValue, VARIANT* pResult) override;
    STDMETHODIMP MakeVisibleToGroups(BSTR pstrVisibleToGroupList, VARIANT* pResult) override;
    STDMETHODIMP SetNoAlert(VARIANT* pResult) override;
    STDMETHODIMP SetRelativeAlert(BSTR pstrTimePeriod, BSTR pstrTimeDelta, BSTR pstrTimeDirection,
                                  BSTR pstrDateFieldName, BSTR pstrNotifyUsersList,
                                  BSTR pstrNotifyUserGroupsList, VARIANT* pResult) override;
    STDMETHODIMP SetAbsoluteAlert(BSTR pstrAbsoluteDateTime, BSTR pstrNotifyUsersList,
                                  BSTR pstrNotifyUserGroupsList, VARIANT* pResult) override;
    STDMETHODIMP SetRepeatAlert(BSTR pstrRepeatPeriod, BSTR pstrRepeatDelta, BSTR pstrStopRepeat,
                                VARIANT* pResult) override;
    STDMETHODIMP SetAlertAdditionalInfo(BSTR pstrAdditionalInfo, VARIANT* pResult) override;
    STDMETHODIMP AttachFile(BSTR pstrAttachmentFileName, BSTR pstrAttachmentDescription,
                            VARIANT* pResult) override;
    STDMETHODIMP AttachURL(BSTR pstrAttachmentURL, BSTR pstrAttachmentDescription,
                           VARIANT* pResult) override;
    STDMETHODIMP Execute(BSTR pstrCommandName, SHORT* pResult) override;

  private:
    // The member's outcome as its HRESULT, with the error record of a failure.
    static HRESULT Report(VbError error);
    static HRESULT GetText(const std::u16string& text, BSTR* pVal);
    // A builder: an empty VARIANT as its result, then the builder's outcome.
    template <typename Builder> static HRESULT Build(VARIANT* pResult, Builder&& builder) {
        if (!pResult)
            return E_POINTER;
        VariantInit(pResult);
        return Report(builder());
    }

    KVClient client_;
};

} // namespace kvemailadd
