// The fixed identity of KVEmailAdd: its type library, class and interface
// identifiers and names, and its programmatic identifier. Existing callers
// bind to every one of these, so they stand here once.
#pragma once

#include <guiddef.h>
#include <wtypes.h>

namespace kvemailadd {

// Type library KVEmailAdd {1B6AFC8B-1D11-45F4-B42C-24A9C57CD38D}, version 1.0.
inline constexpr GUID LIBID_KVEmailAdd = {
    0x1B6AFC8B, 0x1D11, 0x45F4, {0xB4, 0x2C, 0x24, 0xA9, 0xC5, 0x7C, 0xD3, 0x8D}};
// KVClient {A8054B62-586F-47E6-87B9-B08773ED1FFE}.
inline constexpr CLSID CLSID_KVClient = {
    0xA8054B62, 0x586F, 0x47E6, {0x87, 0xB9, 0xB0, 0x87, 0x73, 0xED, 0x1F, 0xFE}};
// _KVClient {6B698916-53AE-4E9E-9448-B83DB1074580}.
inline constexpr IID IID__KVClient = {
    0x6B698916, 0x53AE, 0x4E9E, {0x94, 0x48, 0xB8, 0x3D, 0xB1, 0x07, 0x45, 0x80}};

inline constexpr WORD kTypeLibMajorVersion = 1;
inline constexpr WORD kTypeLibMinorVersion = 0;
inline constexpr LCID kTypeLibLocale = 0x409; // U.S. English

inline constexpr const char* kTypeLibName = "KVEmailAdd";
inline constexpr const char* kTypeLibHelpString = "Korvane add-by-mail client";
inline constexpr const char* kInterfaceName = "_KVClient";

// There is no version-numbered form.
inline constexpr const OLECHAR* kProgId = OLESTR("KVEmailAdd.KVClient");

} // namespace kvemailadd
