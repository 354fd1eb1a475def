// Files and directories as the system uses them: Windows paths (backslash
// separators) and the C runtime's text mode (CR LF read as LF, Ctrl-Z read as
// the end of the file, LF written as CR LF).
#pragma once

#include <cstdio>
#include <string>

#include "win/error.h"
#include "win/types.h"

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

extern "C" {
// As the Windows C runtime's fopen: mode letters r w a + and t (text, the
// default) or b (binary). The path is a Windows path.
FILE* WinFOpen(LPCSTR path, LPCSTR mode);
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, void* lpSecurityAttributes);
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
}

// The one place where a Windows path becomes a path of this host: every
// backslash turns into a slash. Nothing else of the path changes.
std::string ToHostPath(const char* windowsPath);
