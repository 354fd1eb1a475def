// See sync_seam.h.
#include "sync/sync_seam.h"

#include "seam/failure_seam.h"
#include <errhandlingapi.h>
#include <kvwin/test_seams.h>

namespace kvwin {

bool SyncSeamFails(std::string_view call) {
    std::optional<DWORD> code = SeamFailure(kSyncFailEnv, call, ERROR_GEN_FAILURE);
    if (!code)
        return false;
    SetLastError(*code);
    return true;
}

} // namespace kvwin
