// Closing handles of kernel objects (semaphores and files).
#pragma once

#include "windef.h"

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

extern "C" {
// Closes a handle of any kernel object kind. A handle that is not open, or
// one of another kind (a registry key, a CryptoAPI handle), gives
// ERROR_INVALID_HANDLE.
BOOL WINAPI CloseHandle(HANDLE hObject);
}
