// Version queries. The version record is read from the machine store where
// Windows keeps it: SOFTWARE\Microsoft\Windows NT\CurrentVersion (the build
// number in CurrentBuildNumber), or for the Windows 95 family
// SOFTWARE\Microsoft\Windows\CurrentVersion, and the product type in
// SYSTEM\CurrentControlSet\Control\ProductOptions. What Windows keeps
// nowhere in the registry (the platform identifier, the service pack
// numbers, the suite mask) comes from the platform's own key,
// SYSTEM\KvWin\Version.
#pragma once

#include "windef.h"

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
typedef OSVERSIONINFOEXA* LPOSVERSIONINFOEXA;

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

extern "C" {
// Fills the record whose size field is 148 (basic) or 156 (extended); any
// other size fails with ERROR_INSUFFICIENT_BUFFER (122) as on Windows.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
}
