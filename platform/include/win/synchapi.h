// Waiting and named semaphores.
//
// Named semaphores belong to the machine: every process that uses the same
// machine store (KVWIN_MACHINE) and name reaches the same semaphore, under
// any account. As on Windows, a semaphore exists while some process has a
// handle to it; after its last handle is closed, creating it again starts
// from the counts given then.
#pragma once

#include "minwinbase.h"
#include "windef.h"

#define INFINITE 0xFFFFFFFF

#define WAIT_OBJECT_0 ((DWORD)0x00000000)
#define WAIT_ABANDONED ((DWORD)0x00000080)
#ifndef WAIT_TIMEOUT
#define WAIT_TIMEOUT ((DWORD)258)
#endif
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000L
#endif
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x001F0003

extern "C" {
void WINAPI Sleep(DWORD dwMilliseconds);

// Creates the named semaphore, or opens it when it exists (the counts then
// stay as they are, and the last error is ERROR_ALREADY_EXISTS). The handle
// has SEMAPHORE_ALL_ACCESS. A null or empty name is refused
// (ERROR_INVALID_PARAMETER): only named semaphores are provided.
HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount,
                               LONG lMaximumCount, LPCSTR lpName);
// Opens an existing named semaphore; ERROR_FILE_NOT_FOUND when none exists.
HANDLE WINAPI OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);
// Adds lReleaseCount to the count; ERROR_TOO_MANY_POSTS (and no change)
// when that would pass the maximum.
BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount);
// WAIT_OBJECT_0 once the count was taken, WAIT_TIMEOUT, or WAIT_FAILED with
// the last error set.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
}

#define CreateSemaphore CreateSemaphoreA
#define OpenSemaphore OpenSemaphoreA
