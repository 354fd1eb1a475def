// _KVClient, the dual interface of the KVClient class: its members in the
// interface's order after IDispatch's, with COM's signatures. Property gets
// and puts carry the get_ and put_ prefixes; results are [out, retval]
// parameters owned by the caller; every builder method returns an empty
// VARIANT.
#pragma once

#include <oaidl.h>

namespace kvemailadd {

struct _KVClient : IDispatch {
    STDMETHOD(get_WorkgroupURL)(BSTR* pVal) PURE;
    STDMETHOD(put_WorkgroupURL)(BSTR pstrValue) PURE;
    STDMETHOD(get_UseFieldNames)(VARIANT_BOOL* pVal) PURE;
    STDMETHOD(put_UseFieldNames)(VARIANT_BOOL pblnValue) PURE;
    STDMETHOD(get_AddInterface)(BSTR* pVal) PURE;
    STDMETHOD(put_AddInterface)(BSTR pstrValue) PURE;
    STDMETHOD(get_HTTPTimeout)(LONG* pVal) PURE;
    STDMETHOD(put_HTTPTimeout)(LONG plngValue) PURE;
    STDMETHOD(get_HTTPConnectTimeout)(LONG* pVal) PURE;
    STDMETHOD(put_HTTPConnectTimeout)(LONG plngValue) PURE;
    STDMETHOD(get_TempDirectoryForAttachments)(BSTR* pVal) PURE;
    STDMETHOD(put_TempDirectoryForAttachments)(BSTR pstrValue) PURE;
    STDMETHOD(get_WindowsAuthenticationType)(SHORT* pVal) PURE;
    STDMETHOD(put_WindowsAuthenticationType)(SHORT pintValue) PURE;
    STDMETHOD(get_WindowsUserName)(BSTR* pVal) PURE;
    STDMETHOD(put_WindowsUserName)(BSTR pstrValue) PURE;
    STDMETHOD(get_WindowsUserPassword)(BSTR* pVal) PURE;
    STDMETHOD(put_WindowsUserPassword)(BSTR pstrValue) PURE;
    STDMETHOD(get_ProxyServer)(BSTR* pVal) PURE;
    STDMETHOD(put_ProxyServer)(BSTR pstrValue) PURE;
    STDMETHOD(get_ProxyUser)(BSTR* pVal) PURE;
    STDMETHOD(put_ProxyUser)(BSTR pstrValue) PURE;
    STDMETHOD(get_ProxyUserPassword)(BSTR* pVal) PURE;
    STDMETHOD(put_ProxyUserPassword)(BSTR pstrValue) PURE;
    STDMETHOD(get_SSLClientCertificateName)(BSTR* pVal) PURE;
    STDMETHOD(put_SSLClientCertificateName)(BSTR pstrValue) PURE;
    STDMETHOD(get_ReturnMessage)(BSTR* pVal) PURE;
    STDMETHOD(get_FaultCode)(BSTR* pVal) PURE;
    STDMETHOD(get_FaultMessage)(BSTR* pVal) PURE;
    STDMETHOD(BeginAddRecord)(VARIANT* pResult) PURE;
    STDMETHOD(EndAddRecord)(VARIANT* pResult) PURE;
    STDMETHOD(BeginAddAlert)(VARIANT* pResult) PURE;
    STDMETHOD(EndAddAlert)(VARIANT* pResult) PURE;
    STDMETHOD(SetAssigneeField)
    (BSTR pstrAssigneeName, BSTR pstrAssigneeValue, VARIANT* pResult) PURE;
    STDMETHOD(SetDateField)(BSTR pstrDateName, BSTR pstrDateValue, VARIANT* pResult) PURE;
    STDMETHOD(SetFloatField)(BSTR pstrFloatName, BSTR pstrFloatValue, VARIANT* pResult) PURE;
    STDMETHOD(SetIntegerField)
    (BSTR pstrIntegerName, BSTR pstrIntegerValue, VARIANT* pResult) PURE;
    STDMETHOD(SetPulldownField)
    (BSTR pstrPulldownName, BSTR pstrPulldownValue, VARIANT* pResult) PURE;
    STDMETHOD(SetRelNumField)
    (BSTR pstrRelNumName, BSTR pstrRelNumValue1, BSTR pstrRelNumValue2, BSTR pstrRelNumValue3,
     BSTR pstrRelNumValue4, VARIANT* pResult) PURE;
    STDMETHOD(SetReporterField)
    (BSTR pstrReporterName, BSTR pstrReporterValue, VARIANT* pResult) PURE;
    STDMETHOD(SetStatusField)(BSTR pstrStatusName, BSTR pstrStatusValue, VARIANT* pResult) PURE;
    STDMETHOD(SetTextField)(BSTR pstrTextName, BSTR pstrTextValue, VARIANT* pResult) PURE;
    STDMETHOD(SetTextAreaField)
    (BSTR pstrTextAreaName, BSTR pstrTextAreaValue, VARIANT* pResult) PURE;
    STDMETHOD(SetUrlField)(BSTR pstrURLName, BSTR pstrURLValue, VARIANT* pResult) PURE;
    STDMETHOD(SetYesNoField)(BSTR pstrYesNoName, BSTR pstrYesNoValue, VARIANT* pResult) PURE;
    STDMETHOD(SetHistoryComment)(BSTR pstrHistoryCommentValue, VARIANT* pResult) PURE;
    STDMETHOD(MakeVisibleToGroups)(BSTR pstrVisibleToGroupList, VARIANT* pResult) PURE;
    STDMETHOD(SetNoAlert)(VARIANT* pResult) PURE;
    STDMETHOD(SetRelativeAlert)
    (BSTR pstrTimePeriod, BSTR pstrTimeDelta, BSTR pstrTimeDirection, BSTR pstrDateFieldName,
     BSTR pstrNotifyUsersList, BSTR pstrNotifyUserGroupsList, VARIANT* pResult) PURE;
    STDMETHOD(SetAbsoluteAlert)
    (BSTR pstrAbsoluteDateTime, BSTR pstrNotifyUsersList, BSTR pstrNotifyUserGroupsList,
     VARIANT* pResult) PURE;
    STDMETHOD(SetRepeatAlert)
    (BSTR pstrRepeatPeriod, BSTR pstrRepeatDelta, BSTR pstrStopRepeat, VARIANT* pResult) PURE;
    STDMETHOD(SetAlertAdditionalInfo)(BSTR pstrAdditionalInfo, VARIANT* pResult) PURE;
    STDMETHOD(AttachFile)
    (BSTR pstrAttachmentFileName, BSTR pstrAttachmentDescription, VARIANT* pResult) PURE;
    STDMETHOD(AttachURL)
    (BSTR pstrAttachmentURL, BSTR pstrAttachmentDescription, VARIANT* pResult) PURE;
    STDMETHOD(Execute)(BSTR pstrCommandName, SHORT* pResult) PURE;
};

// The DISPIDs: a property's get and put share one.
enum KVClientDispId : DISPID {
    kDispWorkgroupURL = 0x6803000F,
    kDispUseFieldNames = 0x6803000E,
    kDispAddInterface = 0x6803000D,
    kDispHTTPTimeout = 0x6803000C,
    kDispHTTPConnectTimeout = 0x6803000B,
    kDispTempDirectoryForAttachments = 0x6803000A,
    kDispWindowsAuthenticationType = 0x68030009,
    kDispWindowsUserName = 0x68030008,
    kDispWindowsUserPassword = 0x68030007,
    kDispProxyServer = 0x68030006,
    kDispProxyUser = 0x68030005,
    kDispProxyUserPassword = 0x68030004,
    kDispSSLClientCertificateName = 0x68030003,
    kDispReturnMessage = 0x68030002,
    kDispFaultCode = 0x68030001,
    kDispFaultMessage = 0x68030000,
    kDispBeginAddRecord = 0x60030010,
    kDispEndAddRecord = 0x60030011,
    kDispBeginAddAlert = 0x60030014,
    kDispEndAddAlert = 0x60030015,
    kDispSetAssigneeField = 0x60030016,
    kDispSetDateField = 0x60030017,
    kDispSetFloatField = 0x60030018,
    kDispSetIntegerField = 0x60030019,
    kDispSetPulldownField = 0x6003001A,
    kDispSetRelNumField = 0x6003001B,
    kDispSetReporterField = 0x6003001C,
    kDispSetStatusField = 0x6003001D,
    kDispSetTextField = 0x6003001E,
    kDispSetTextAreaField = 0x6003001F,
    kDispSetUrlField = 0x60030020,
    kDispSetYesNoField = 0x60030021,
    kDispSetHistoryComment = 0x60030022,
    kDispMakeVisibleToGroups = 0x60030023,
    kDispSetNoAlert = 0x60030024,
    kDispSetRelativeAlert = 0x60030025,
    kDispSetAbsoluteAlert = 0x60030026,
    kDispSetRepeatAlert = 0x60030027,
    kDispSetAlertAdditionalInfo = 0x60030028,
    kDispAttachFile = 0x60030029,
    kDispAttachURL = 0x6003002A,
    kDispExecute = 0x6003002C,
};

} // namespace kvemailadd
