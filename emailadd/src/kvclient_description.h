// The description of _KVClient that the dispatch engine serves IDispatch
// from: every member in the interface's order with its DISPID, name, kind
// and types, bound to its method. The members carry no help strings.
#pragma once

#include <kvwin/dispatch_table.h>
#include <kvwin/registrar.h>

#include "emailadd_identity.h"
#include "kvclient_interface.h"

namespace kvemailadd {

namespace description {
using namespace kvwin::com;

inline constexpr DispatchMember kKVClientMembers[] = {
    PropertyGet<&_KVClient::get_WorkgroupURL>(kDispWorkgroupURL, "WorkgroupURL", "",
                                              Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_WorkgroupURL>(kDispWorkgroupURL, "WorkgroupURL", "",
                                              Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_UseFieldNames>(kDispUseFieldNames, "UseFieldNames", "",
                                               Retval<VT_BOOL>{}),
    PropertyPut<&_KVClient::put_UseFieldNames>(kDispUseFieldNames, "UseFieldNames", "",
                                               Params<VT_BOOL>{}),
    PropertyGet<&_KVClient::get_AddInterface>(kDispAddInterface, "AddInterface", "",
                                              Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_AddInterface>(kDispAddInterface, "AddInterface", "",
                                              Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_HTTPTimeout>(kDispHTTPTimeout, "HTTPTimeout", "", Retval<VT_I4>{}),
    PropertyPut<&_KVClient::put_HTTPTimeout>(kDispHTTPTimeout, "HTTPTimeout", "", Params<VT_I4>{}),
    PropertyGet<&_KVClient::get_HTTPConnectTimeout>(kDispHTTPConnectTimeout, "HTTPConnectTimeout",
                                                    "", Retval<VT_I4>{}),
    PropertyPut<&_KVClient::put_HTTPConnectTimeout>(kDispHTTPConnectTimeout, "HTTPConnectTimeout",
                                                    "", Params<VT_I4>{}),
    PropertyGet<&_KVClient::get_TempDirectoryForAttachments>(
        kDispTempDirectoryForAttachments, "TempDirectoryForAttachments", "", Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_TempDirectoryForAttachments>(
        kDispTempDirectoryForAttachments, "TempDirectoryForAttachments", "", Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_WindowsAuthenticationType>(
        kDispWindowsAuthenticationType, "WindowsAuthenticationType", "", Retval<VT_I2>{}),
    PropertyPut<&_KVClient::put_WindowsAuthenticationType>(
        kDispWindowsAuthenticationType, "WindowsAuthenticationType", "", Params<VT_I2>{}),
    PropertyGet<&_KVClient::get_WindowsUserName>(kDispWindowsUserName, "WindowsUserName", "",
                                                 Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_WindowsUserName>(kDispWindowsUserName, "WindowsUserName", "",
                                                 Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_WindowsUserPassword>(kDispWindowsUserPassword,
                                                     "WindowsUserPassword", "", Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_WindowsUserPassword>(kDispWindowsUserPassword,
                                                     "WindowsUserPassword", "", Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_ProxyServer>(kDispProxyServer, "ProxyServer", "",
                                             Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_ProxyServer>(kDispProxyServer, "ProxyServer", "",
                                             Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_ProxyUser>(kDispProxyUser, "ProxyUser", "", Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_ProxyUser>(kDispProxyUser, "ProxyUser", "", Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_ProxyUserPassword>(kDispProxyUserPassword, "ProxyUserPassword", "",
                                                   Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_ProxyUserPassword>(kDispProxyUserPassword, "ProxyUserPassword", "",
                                                   Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_SSLClientCertificateName>(
        kDispSSLClientCertificateName, "SSLClientCertificateName", "", Retval<VT_BSTR>{}),
    PropertyPut<&_KVClient::put_SSLClientCertificateName>(
        kDispSSLClientCertificateName, "SSLClientCertificateName", "", Params<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_ReturnMessage>(kDispReturnMessage, "ReturnMessage", "",
                                               Retval<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_FaultCode>(kDispFaultCode, "FaultCode", "", Retval<VT_BSTR>{}),
    PropertyGet<&_KVClient::get_FaultMessage>(kDispFaultMessage, "FaultMessage", "",
                                              Retval<VT_BSTR>{}),
    Method<&_KVClient::BeginAddRecord>(kDispBeginAddRecord, "BeginAddRecord", "",
                                       Retval<VT_VARIANT>{}),
    Method<&_KVClient::EndAddRecord>(kDispEndAddRecord, "EndAddRecord", "", Retval<VT_VARIANT>{}),
    Method<&_KVClient::BeginAddAlert>(kDispBeginAddAlert, "BeginAddAlert", "",
                                      Retval<VT_VARIANT>{}),
    Method<&_KVClient::EndAddAlert>(kDispEndAddAlert, "EndAddAlert", "", Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetAssigneeField>(kDispSetAssigneeField, "SetAssigneeField", "",
                                         Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetDateField>(kDispSetDateField, "SetDateField", "",
                                     Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetFloatField>(kDispSetFloatField, "SetFloatField", "",
                                      Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetIntegerField>(kDispSetIntegerField, "SetIntegerField", "",
                                        Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetPulldownField>(kDispSetPulldownField, "SetPulldownField", "",
                                         Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetRelNumField>(kDispSetRelNumField, "SetRelNumField", "",
                                       Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR>{},
                                       Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetReporterField>(kDispSetReporterField, "SetReporterField", "",
                                         Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetStatusField>(kDispSetStatusField, "SetStatusField", "",
                                       Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetTextField>(kDispSetTextField, "SetTextField", "",
                                     Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetTextAreaField>(kDispSetTextAreaField, "SetTextAreaField", "",
                                         Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetUrlField>(kDispSetUrlField, "SetUrlField", "", Params<VT_BSTR, VT_BSTR>{},
                                    Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetYesNoField>(kDispSetYesNoField, "SetYesNoField", "",
                                      Params<VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetHistoryComment>(kDispSetHistoryComment, "SetHistoryComment", "",
                                          Params<VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::MakeVisibleToGroups>(kDispMakeVisibleToGroups, "MakeVisibleToGroups", "",
                                            Params<VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetNoAlert>(kDispSetNoAlert, "SetNoAlert", "", Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetRelativeAlert>(
        kDispSetRelativeAlert, "SetRelativeAlert", "",
        Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetAbsoluteAlert>(kDispSetAbsoluteAlert, "SetAbsoluteAlert", "",
                                         Params<VT_BSTR, VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetRepeatAlert>(kDispSetRepeatAlert, "SetRepeatAlert", "",
                                       Params<VT_BSTR, VT_BSTR, VT_BSTR>{}, Retval<VT_VARIANT>{}),
    Method<&_KVClient::SetAlertAdditionalInfo>(kDispSetAlertAdditionalInfo,
                                               "SetAlertAdditionalInfo", "", Params<VT_BSTR>{},
                                               Retval<VT_VARIANT>{}),
    Method<&_KVClient::AttachFile>(kDispAttachFile, "AttachFile", "", Params<VT_BSTR, VT_BSTR>{},
                                   Retval<VT_VARIANT>{}),
    Method<&_KVClient::AttachURL>(kDispAttachURL, "AttachURL", "", Params<VT_BSTR, VT_BSTR>{},
                                  Retval<VT_VARIANT>{}),
    Method<&_KVClient::Execute>(kDispExecute, "Execute", "", Params<VT_BSTR>{}, Retval<VT_I2>{}),
};

} // namespace description

inline constexpr kvwin::com::DispatchInterface kKVClientInterface = {
    &IID__KVClient, kInterfaceName, "", description::kKVClientMembers};

inline constexpr const kvwin::com::DispatchInterface* kKVClientInterfaces[] = {&kKVClientInterface};

inline constexpr kvwin::com::TypeLibrary kKVEmailAddLibrary = {
    &LIBID_KVEmailAdd,  kTypeLibMajorVersion, kTypeLibMinorVersion,
    kTypeLibHelpString, kKVClientInterfaces,  kTypeLibLocale};

} // namespace kvemailadd
