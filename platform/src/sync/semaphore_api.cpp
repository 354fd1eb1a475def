// CreateSemaphoreA, OpenSemaphoreA, ReleaseSemaphore and WaitForSingleObject
// over NamedSemaphore.
#include "sync/named_semaphore.h"
#include "sync/sync_seam.h"
#include <errhandlingapi.h>
#include <securitybaseapi.h>
#include <synchapi.h>

using namespace kvwin;

namespace {

HANDLE OpenOrCreate(const char* name, bool create, LONG initial, LONG maximum, DWORD access) {
    std::shared_ptr<NamedSemaphore> semaphore;
    bool existed = false;
    if (DWORD err =
            NamedSemaphore::Open(name, create, initial, maximum, access, &semaphore, &existed)) {
        SetLastError(err);
        return nullptr;
    }
    HANDLE handle =
        handles::HandleTable::Get().Add(handles::HandleKind::Semaphore, std::move(semaphore));
    // Creating tells whether the semaphore was there; opening leaves the
    // last error alone.
    if (create)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace

extern "C" HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes,
                                          LONG lInitialCount, LONG lMaximumCount, LPCSTR lpName) {
    if (SyncSeamFails("CreateSemaphoreA"))
        return nullptr;
    // The security descriptor is checked, not kept: every account may open
    // and use a semaphore, as with a null access list.
    if (lpSemaphoreAttributes != nullptr &&
        lpSemaphoreAttributes->lpSecurityDescriptor != nullptr &&
        static_cast<const SECURITY_DESCRIPTOR*>(lpSemaphoreAttributes->lpSecurityDescriptor)
                ->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return OpenOrCreate(lpName, true, lInitialCount, lMaximumCount, SEMAPHORE_ALL_ACCESS);
}

extern "C" HANDLE WINAPI OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
    if (SyncSeamFails("OpenSemaphoreA"))
        return nullptr;
    return OpenOrCreate(lpName, false, 0, 1, dwDesiredAccess);
}

extern "C" BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount,
                                        LONG* lpPreviousCount) {
    if (SyncSeamFails("ReleaseSemaphore"))
        return FALSE;
    std::shared_ptr<NamedSemaphore> semaphore = handles::HandleTable::Get().Find<NamedSemaphore>(
        hSemaphore, handles::HandleKind::Semaphore);
    if (!semaphore) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (DWORD err = semaphore->Release(lReleaseCount, lpPreviousCount)) {
        SetLastError(err);
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    if (SyncSeamFails("WaitForSingleObject"))
        return WAIT_FAILED;
    std::shared_ptr<NamedSemaphore> semaphore =
        handles::HandleTable::Get().Find<NamedSemaphore>(hHandle, handles::HandleKind::Semaphore);
    if (!semaphore) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    DWORD error = ERROR_SUCCESS;
    DWORD result = semaphore->Wait(dwMilliseconds, &error);
    if (result == WAIT_FAILED)
        SetLastError(error);
    return result;
}
