// The test seams of kvwin/test_seams.h: whether a call is listed to fail,
// and with which code.
#pragma once

#include <string_view>

#include <windef.h>

namespace kvwin {

// True, with the last error set, when the list in the environment variable
// `env` names the call `name`: to the code listed with it, or `fallback`
// when it is listed without one.
bool SeamFails(const char* env, std::string_view name, DWORD fallback);

// The time-out to wait for: `timeout`, shortened to KVWIN_MAX_WAIT_MS when
// that is set and smaller. INFINITE stays.
DWORD SeamWaitTimeout(DWORD timeout);

} // namespace kvwin
