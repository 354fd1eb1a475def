// The semaphores' failure seam: KVWIN_SYNC_FAIL, ERROR_GEN_FAILURE by default.
#pragma once

#include <string_view>

#include <windef.h>

namespace kvwin {

// True (with the last error set) when the seam makes `call` fail.
bool SyncSeamFails(std::string_view call);

} // namespace kvwin
