// The calling thread's last error.
#pragma once

#include "windef.h"
#include "winerror.h"

extern "C" {
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD dwErrCode);
}
