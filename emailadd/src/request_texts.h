// The fixed texts of the add-record request: the product's API base
// address, and the SOAP action and body namespace built from it. The base
// address names the product's web site, never a workgroup; the add-record
// page expects exactly these URIs.
#pragma once

#include <string_view>

namespace kvemailadd::request {

inline constexpr std::u16string_view kApiBaseAddress = u"http://www.korvane.com";
inline constexpr std::u16string_view kActionPath = u"/KVAPI/action/KVServer.";
inline constexpr std::u16string_view kMessagePath = u"/KVAPI/message/";

// No encoding style for the envelope, the body and the body element.
inline constexpr std::u16string_view kNoEncodingStyle = u"NONE";

// Every attached file goes as a DIME record of this type.
inline constexpr std::u16string_view kDimeTypeFormatProperty = u"DimeTNF";
inline constexpr std::u16string_view kDimeTypeFormat = u"media-type";
inline constexpr std::u16string_view kDimeTypeProperty = u"DimeType";
inline constexpr std::u16string_view kDimeType = u"text/xml, charset=utf-8";

// What the composer is set up with: no temporary folder, records of up to
// 80 KiB (longer files go as chunks), no limit on the message.
inline constexpr std::u16string_view kComposerFolder = u"";
inline constexpr long kComposerChunkKilobytes = 80;
inline constexpr long kComposerMaxMessage = -1;

} // namespace kvemailadd::request
