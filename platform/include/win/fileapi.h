// Files, directories and file attributes. Paths are Windows paths
// (backslash separators), turned into host paths inside the platform layer;
// wide paths are read as UTF-16 and handed to the host as UTF-8.
#pragma once

#include "handleapi.h"
#include "minwinbase.h"
#include "windef.h"
#include "winerror.h"

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

extern "C" {
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);

// Opens or creates a file; INVALID_HANDLE_VALUE and the last error when it
// cannot. CREATE_NEW fails with ERROR_FILE_EXISTS when the name is taken,
// also when another process creates it at the same moment; a missing folder
// gives ERROR_PATH_NOT_FOUND, a read-only folder or file
// ERROR_ACCESS_DENIED, a file name holding a control character or one of
// < > : " | ? * ERROR_INVALID_NAME. A share mode of 0 keeps the file to this handle:
// another CreateFile of it fails with ERROR_SHARING_VIOLATION until the
// handle is closed. Only FILE_ATTRIBUTE_READONLY of the flags is looked at;
// overlapped I/O, security attributes and template files are not provided
// (lpSecurityAttributes and hTemplateFile are ignored). Close the handle
// with CloseHandle.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// Writes all the bytes at the file's position (synchronously; lpOverlapped
// must be null). *lpNumberOfBytesWritten, when given, receives the count
// written, also after a failure part way (ERROR_DISK_FULL when the disk
// filled up).
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
}
