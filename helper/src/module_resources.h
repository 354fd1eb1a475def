// What a Windows build of KVHelper keeps in its resource section, as data:
// the version resource and the module's string table. Linux has no resource
// section, so the module answers with these records instead.
#pragma once

#include <windef.h>

namespace kvhelper {

// Version numbers as the four 16-bit parts of a file version.
struct FourPartVersion {
    WORD major;
    WORD minor;
    WORD build;
    WORD revision;
};

struct VersionResource {
    FourPartVersion fileVersion;
    FourPartVersion productVersion;
    const char* fileDescription;
    const char* productName;
    const char* internalName;
    WORD language;      // U.S. English
    WORD codePage;      // the Unicode code page of the string table
    bool selfRegisters; // the OLESelfRegister marker
};

extern const VersionResource kVersionResource;

// The name of the marker value that tells installers the module registers
// itself.
inline constexpr const char* kSelfRegisterMarker = "OLESelfRegister";

// String table: identifier 100 is the module's name, which is also the source
// of the error records the object sets.
inline constexpr UINT kModuleNameStringId = 100;
inline constexpr const char* kModuleName = "KVHelper";

// The string of the module's string table with identifier `id`; nullptr when
// there is none.
const char* LoadModuleString(UINT id);

} // namespace kvhelper
