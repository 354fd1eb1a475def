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

// The page of the workgroup that takes the request.
inline constexpr std::u16string_view kAddRecordPage = u"API/kvaddAPI.asp";

} // namespace kvemailadd::faults
