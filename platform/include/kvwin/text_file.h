// The C runtime's fopen with Windows modes: text mode reads CR LF as LF and
// Ctrl-Z as the end of the file, and writes LF as CR LF.
#pragma once

#include <cstdio>

#include <windef.h>

extern "C" {
// Mode letters r w a + and t (text, the default) or b (binary). The path is
// a Windows path.
FILE* WinFOpen(LPCSTR path, LPCSTR mode);
}
