// See sync_seam.h.
#include "sync/sync_seam.h"

#include "seam/failure_seam.h"
#include <kvwin/test_seams.h>
#include <winerror.h>

namespace kvwin {

bool SyncSeamFails(std::string_view call) {
    return SeamFails(kSyncFailEnv, call, ERROR_GEN_FAILURE);
}

} // namespace kvwin
