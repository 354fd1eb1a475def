// SIDs as text ("S-1-5-32-544"), freed with LocalFree.
#pragma once

#include "securitybaseapi.h"
#include "windef.h"

extern "C" {
// Takes "S-R-A-S1-S2..." (A decimal, or hexadecimal after 0x) and the
// aliases "WD" (Everyone), "BA", "BU", "BG" (the built-in Administrators,
// Users, Guests) and "SY" (Local System). ERROR_INVALID_SID for any other
// text, ERROR_INVALID_PARAMETER for a null pointer.
BOOL WINAPI ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid);
BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid);
}
