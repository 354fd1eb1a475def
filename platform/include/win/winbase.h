// The program entry, the machine's and the user's names, system messages
// and local memory.
//
// The platform supplies main(), which calls WinMain with the usual four
// arguments and ends the process with its result as the exit status (-1 is
// 255 to a Linux parent).
#pragma once

#include "securitybaseapi.h"
#include "windef.h"

#define SW_HIDE 0
#define SW_SHOWNORMAL 1

#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

extern "C" {
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);
// The computer name of the machine store
// (SYSTEM\CurrentControlSet\Control\ComputerName\ComputerName).
BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
// The same name as 16-bit text, through the ANSI code page.
BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
// Accounts of this computer (the machine store's accounts and groups, and
// the well-known Everyone). lpSystemName must be null or this computer's
// name. ERROR_NONE_MAPPED for a name or SID that names no account,
// ERROR_INSUFFICIENT_BUFFER with the sizes needed (in characters with the
// terminator, the SID in bytes).
BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName,
                              LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                              PSID_NAME_USE peUse);
// lpAccountName is "name" or "DOMAIN\name" in the ANSI code page.
BOOL WINAPI LookupAccountNameA(LPCSTR lpSystemName, LPCSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                               LPSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                               PSID_NAME_USE peUse);
// The account name of the calling process (its effective user).
BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);
// The system's text for a system error code or HRESULT, with the line end
// ("\r\n") that Windows' texts carry. Arguments are not supported: the
// texts are taken with FORMAT_MESSAGE_IGNORE_INSERTS.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                            LPSTR lpBuffer, DWORD nSize, void* Arguments);
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL WINAPI LocalFree(HLOCAL hMem);
}
