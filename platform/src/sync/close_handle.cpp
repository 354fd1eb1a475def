// CloseHandle: every kernel object kind of the handle table. CryptoAPI
// handles are no kernel objects and have their own release calls.
#include "sync/named_semaphore.h"
#include "sync/sync_seam.h"
#include <errhandlingapi.h>
#include <handleapi.h>

using namespace kvwin;

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (SyncSeamFails("CloseHandle"))
        return FALSE;
    uintptr_t value = reinterpret_cast<uintptr_t>(hObject);
    if (std::shared_ptr<NamedSemaphore> semaphore =
            RemoveObject<NamedSemaphore>(value, ObjectKind::Semaphore)) {
        semaphore->Close();
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
