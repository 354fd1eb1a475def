// The descriptions of IKVSendMail and IKVReadMail that the dispatch engine
// serves IDispatch from (DISPIDs from 1 in the order of declaration, help
// "method " and the name), and the type library KVEMAILBRIDGELib that
// registration writes.
#pragma once

#include <kvwin/dispatch_table.h>
#include <kvwin/registrar.h>

#include "bridge_identity.h"
#include "mail_interfaces.h"

namespace kvmailbridge {

namespace description {
using namespace kvwin::com;

inline constexpr DispatchMember kSendMailMembers[] = {
    Method<&IKVSendMail::SendMail>(
        1, "SendMail", "method SendMail",
        Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR,
               VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR>{},
        Retval<VT_BSTR>{}),
};

inline constexpr DispatchMember kReadMailMembers[] = {
    Method<&IKVReadMail::ReadMail>(
        1, "ReadMail", "method ReadMail",
        Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I1, VT_I1, VT_I1, VT_I1>{},
        Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetMailCount>(2, "GetMailCount", "method GetMailCount",
                                       Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_BSTR, VT_I1>{},
                                       Retval<VT_I4>{}),
    Method<&IKVReadMail::GetErrorMsg>(3, "GetErrorMsg", "method GetErrorMsg", Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetEmailFromAddress>(4, "GetEmailFromAddress",
                                              "method GetEmailFromAddress", Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetEmailFromLabel>(5, "GetEmailFromLabel", "method GetEmailFromLabel",
                                            Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetEmailReplyTo>(6, "GetEmailReplyTo", "method GetEmailReplyTo",
                                          Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetEmailSentDate>(7, "GetEmailSentDate", "method GetEmailSentDate",
                                           Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetEmailSubject>(8, "GetEmailSubject", "method GetEmailSubject",
                                          Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetEmailBody>(9, "GetEmailBody", "method GetEmailBody", Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetEmailAttachmentNames>(
        10, "GetEmailAttachmentNames", "method GetEmailAttachmentNames", Retval<VT_BSTR>{}),
    Method<&IKVReadMail::GetDebugMsg>(11, "GetDebugMsg", "method GetDebugMsg", Retval<VT_BSTR>{}),
};

} // namespace description

inline constexpr kvwin::com::DispatchInterface kSendMailInterface = {
    &IID_IKVSendMail, kSendMailInterfaceName, kSendMailInterfaceHelp,
    description::kSendMailMembers};
inline constexpr kvwin::com::DispatchInterface kReadMailInterface = {
    &IID_IKVReadMail, kReadMailInterfaceName, kReadMailInterfaceHelp,
    description::kReadMailMembers};
static_assert(kvwin::com::IsConsistent(kSendMailInterface));
static_assert(kvwin::com::IsConsistent(kReadMailInterface));

inline constexpr const kvwin::com::DispatchInterface* kBridgeInterfaces[] = {&kSendMailInterface,
                                                                             &kReadMailInterface};

inline constexpr kvwin::com::TypeLibrary kBridgeLibrary = {
    &LIBID_KVEMAILBRIDGELib, kTypeLibMajorVersion, kTypeLibMinorVersion,
    kTypeLibHelpString,      kBridgeInterfaces,    kTypeLibLocale};

} // namespace kvmailbridge
