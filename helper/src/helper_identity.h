// The fixed identity of KVHelper: its type library, class and interface
// identifiers and names. Pages and the registry depend on every one of
// these. The class's programmatic identifiers and its help string stand in
// the registration script, which the registry gets them from.
#pragma once

#include <guiddef.h>
#include <wtypes.h>

namespace kvhelper {

// KVHELPERLib {324BB0E1-19DE-11D5-9136-0050BA8C73D9}, version 1.0, locale 0x409.
inline constexpr GUID LIBID_KVHELPERLib = {
    0x324BB0E1, 0x19DE, 0x11D5, {0x91, 0x36, 0x00, 0x50, 0xBA, 0x8C, 0x73, 0xD9}};
// Helper {324BB0EF-19DE-11D5-9136-0050BA8C73D9}.
inline constexpr CLSID CLSID_Helper = {
    0x324BB0EF, 0x19DE, 0x11D5, {0x91, 0x36, 0x00, 0x50, 0xBA, 0x8C, 0x73, 0xD9}};
// IHelper {324BB0EE-19DE-11D5-9136-0050BA8C73D9}.
inline constexpr IID IID_IHelper = {
    0x324BB0EE, 0x19DE, 0x11D5, {0x91, 0x36, 0x00, 0x50, 0xBA, 0x8C, 0x73, 0xD9}};

inline constexpr WORD kTypeLibMajorVersion = 1;
inline constexpr WORD kTypeLibMinorVersion = 0;
inline constexpr LCID kTypeLibLocale = 0x409; // U.S. English
inline constexpr const char* kTypeLibHelpString = "KVHelper 1.0 Type Library";
inline constexpr const char* kInterfaceName = "IHelper";
inline constexpr const char* kInterfaceHelpString = "IHelper Interface";

// The versioned programmatic identifier registered for CLSID_Helper: the
// source of class-level error records.
inline constexpr const OLECHAR* kVersionedProgId = OLESTR("KVHelper.Helper.1");

} // namespace kvhelper
