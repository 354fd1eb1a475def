// CloseHandle: every kernel object kind of the handle table (semaphores and
// files).
#include "sync/named_semaphore.h"
#include "sync/sync_seam.h"
#include <errhandlingapi.h>
#include <handleapi.h>

using namespace kvwin;

extern "C" BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (SyncSeamFails("CloseHandle"))
        return FALSE;
    // Registry keys, modules and CryptoAPI handles have calls of their own.
    std::shared_ptr<handles::HandleObject> object =
        handles::HandleTable::Get().Remove(hObject, handles::HandleKind::Semaphore);
    if (object) {
        static_cast<NamedSemaphore*>(object.get())->Close();
        return TRUE;
    }
    // A file's descriptor closes with its record.
    if (handles::HandleTable::Get().Remove(hObject, handles::HandleKind::File))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
