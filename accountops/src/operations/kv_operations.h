// The exports of KVOperations: plain C functions with undecorated names,
// narrow NUL-terminated text owned by the caller, 32-bit signed results.
// The ordinals stand in KVOperations.map.
#pragma once

#include <windef.h>

extern "C" {
INT AddUserToGroup(INT boolAdminAccount, const char* strGroupName);
INT AddWindowsUser(INT boolAdminAccount, char* strPassword, INT boolGeneratePassword);
INT DelWindowsUser(INT boolAdminAccount);
INT GetOSVersion(void);
INT GetSysTzInfo(char* strZoneKeyName, INT* intUtcOffsetMinutes);
INT GetUserRights(const char* strAccountName, char* strRights);
INT IsUserPresent(const char* strUserName);
INT IsValidPassword(const char* strUserName, const char* strPassword);
INT SetRegPermission(INT intMode, INT intKeySelector, const char* strSubKey);
INT StringCompare(const char* strFirst, const char* strSecond);
}
