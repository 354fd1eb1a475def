// Where the machine facts live in HKEY_LOCAL_MACHINE: the places Windows
// keeps them, and the platform's own key for what Windows keeps nowhere.
#pragma once

namespace kvwin {

inline constexpr const char* kNtCurrentVersionKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
inline constexpr const char* kWindowsCurrentVersionKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kProductOptionsKey =
    "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
inline constexpr const char* kComputerNameKey =
    "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
inline constexpr const char* kCodePageKey = "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage";
inline constexpr const char* kPlatformVersionKey = "SYSTEM\\KvWin\\Version";

inline constexpr const char* kCurrentVersionValue = "CurrentVersion";
inline constexpr const char* kCurrentBuildValue = "CurrentBuildNumber";
inline constexpr const char* kCsdVersionValue = "CSDVersion";
inline constexpr const char* kVersionNumberValue = "VersionNumber";
inline constexpr const char* kSubVersionValue = "SubVersionNumber";
inline constexpr const char* kProductTypeValue = "ProductType";
inline constexpr const char* kComputerNameValue = "ComputerName";
inline constexpr const char* kAcpValue = "ACP";
inline constexpr const char* kPlatformIdValue = "PlatformId";
inline constexpr const char* kServicePackMajorValue = "ServicePackMajor";
inline constexpr const char* kServicePackMinorValue = "ServicePackMinor";
inline constexpr const char* kSuiteMaskValue = "SuiteMask";

} // namespace kvwin
