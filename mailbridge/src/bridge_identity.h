// The fixed identity of KVEmailBridge: its type library, the two classes and
// their interfaces, with their names and help strings. The web pages bind to
// every one of these, so they stand here once.
#pragma once

#include <guiddef.h>
#include <wtypes.h>

namespace kvmailbridge {

// Type library KVEMAILBRIDGELib {55390AF3-516C-46D0-95BB-3780661CA5BB}, version 1.0.
inline constexpr GUID LIBID_KVEMAILBRIDGELib = {
    0x55390AF3, 0x516C, 0x46D0, {0x95, 0xBB, 0x37, 0x80, 0x66, 0x1C, 0xA5, 0xBB}};
// KVSendMail {40489230-77E8-4BCC-B73B-C8856DB0F795}.
inline constexpr CLSID CLSID_KVSendMail = {
    0x40489230, 0x77E8, 0x4BCC, {0xB7, 0x3B, 0xC8, 0x85, 0x6D, 0xB0, 0xF7, 0x95}};
// KVReadMail {A648B29F-3BBD-4F84-8462-2483E1A87124}.
inline constexpr CLSID CLSID_KVReadMail = {
    0xA648B29F, 0x3BBD, 0x4F84, {0x84, 0x62, 0x24, 0x83, 0xE1, 0xA8, 0x71, 0x24}};
// IKVSendMail {944CAD09-DBF2-415E-A18F-137AA37601D5}.
inline constexpr IID IID_IKVSendMail = {
    0x944CAD09, 0xDBF2, 0x415E, {0xA1, 0x8F, 0x13, 0x7A, 0xA3, 0x76, 0x01, 0xD5}};
// IKVReadMail {97051F3E-33B3-4877-8B4E-6D0DF141FC6D}.
inline constexpr IID IID_IKVReadMail = {
    0x97051F3E, 0x33B3, 0x4877, {0x8B, 0x4E, 0x6D, 0x0D, 0xF1, 0x41, 0xFC, 0x6D}};

inline constexpr WORD kTypeLibMajorVersion = 1;
inline constexpr WORD kTypeLibMinorVersion = 0;
inline constexpr LCID kTypeLibLocale = 0x409; // U.S. English
inline constexpr const char* kTypeLibHelpString = "KVEmailBridge 1.0 Type Library";

inline constexpr const char* kSendMailInterfaceName = "IKVSendMail";
inline constexpr const char* kSendMailInterfaceHelp = "IKVSendMail Interface";
inline constexpr const char* kReadMailInterfaceName = "IKVReadMail";
inline constexpr const char* kReadMailInterfaceHelp = "IKVReadMail Interface";

// The module's string resource 100.
inline constexpr const char* kModuleName = "KVEmailBridge";

} // namespace kvmailbridge
