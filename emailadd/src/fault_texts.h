// The fault codes and messages with which Execute reports an outcome.
#pragma once

#include <string_view>

namespace kvemailadd::faults {

inline constexpr std::u16string_view kAddRecordCommand = u"AddRecord";

inline constexpr std::u16string_view kInvalidCommandCode = u"KVAPI-1001";
inline constexpr std::u16string_view kInvalidCommandStart = u"Execute: Invalid Command Name '";
inline constexpr std::u16string_view kInvalidCommandEnd = u"'.";
inline constexpr std::u16string_view kEmptyMethodCode = u"KVAPI-1001";
inline constexpr std::u16string_view kEmptyMethod = u"RunRPC: Method Name is empty or unknown.";
inline constexpr std::u16string_view kEmptyDocumentCode = u"KVAPI-1002";
inline constexpr std::u16string_view kEmptyDocument = u"RunRPC: XML data is empty. Method Name: ";
inline constexpr std::u16string_view kConnectorCode = u"KVAPI-3001";
inline constexpr std::u16string_view kConnector =
    u"RunRPC: Creating MSSOAPLib30.HttpConnector30 object failed. Details: ";
inline constexpr std::u16string_view kTimeoutsCode = u"KVAPI-3002";
inline constexpr std::u16string_view kTimeouts =
    u"RunRPC: Setting HTTP Timeout or ConnectTimeout failed. Details: ";
inline constexpr std::u16string_view kWindowsAuthenticationCode = u"KVAPI-3003";
inline constexpr std::u16string_view kWindowsAuthentication =
    u"RunRPC: Windows Authentication failed. Details: ";
inline constexpr std::u16string_view kProxyCode = u"KVAPI-3004";
inline constexpr std::u16string_view kProxy =
    u"RunRPC: Authenticating using Proxy Server failed. Details: ";
inline constexpr std::u16string_view kClientCertificateCode = u"KVAPI-3005";
inline constexpr std::u16string_view kClientCertificate =
    u"RunRPC: Authenticating using SSL Client Certificate failed. Details: ";
inline constexpr std::u16string_view kSerializerCode = u"KVAPI-3006";
inline constexpr std::u16string_view kSerializer =
    u"RunRPC: Creating MSSOAPLib30.SoapSerializer30 object failed. Details: ";
inline constexpr std::u16string_view kComposerCode = u"KVAPI-3007";
inline constexpr std::u16string_view kComposer =
    u"RunRPC: Creating MSSOAPLib30.DimeComposer30 object failed. Details: ";
inline constexpr std::u16string_view kReaderCode = u"KVAPI-3008";
inline constexpr std::u16string_view kReader =
    u"RunRPC: Creating MSSOAPLib30.SoapReader30 object failed. Details: ";

// The page of the workgroup that takes the request.
inline constexpr std::u16string_view kAddRecordPage = u"API/kvaddAPI.asp";

} // namespace kvemailadd::faults
