// The fixed texts of kvwin.
#pragma once

namespace kvwin::tool {

inline constexpr const char* kDone = "The operation completed successfully.";
inline constexpr const char* kNotFoundMessage =
    "ERROR: The system was unable to find the specified registry key or value.";
inline constexpr const char* kAccessDeniedMessage = "ERROR: Access is denied.";
inline constexpr const char* kDefaultValueLabel = "(Default)";
inline constexpr const char* kUsage =
    "usage:\n"
    "  kvwin reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEP] [/d DATA] [/f]\n"
    "  kvwin reg query KEY [/v NAME | /ve]\n"
    "  kvwin reg delete KEY [/v NAME | /ve | /va] [/f]\n"
    "  kvwin reg export KEY FILE\n"
    "  kvwin reg import FILE\n"
    "  kvwin machine init [--force]\n"
    "  kvwin regsvr [/u] MODULE\n"
    "  kvwin script FILE | -\n"
    "  kvwin net user [NAME PASSWORD|* /add [/comment:TEXT] | NAME /delete]\n"
    "  kvwin net localgroup [GROUP NAME /add|/delete | GROUP /rename:NEW]\n"
    "  kvwin net rights NAME [RIGHT /add|/delete]\n"
    "KEY is HKLM, HKCU, HKCR or HKU (or the long names), then \\ and a subkey path.\n"
    "The machine store is the folder named by KVWIN_MACHINE (default /var/lib/kvwin).";

} // namespace kvwin::tool
