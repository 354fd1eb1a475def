// The test seams of kvwin/test_seams.h: whether a call is listed to fail,
// and with which code.
#pragma once

#include <optional>
#include <string_view>

#include <windef.h>

namespace kvwin {

// The code the call `name` must fail with, when the list in the environment
// variable `env` names it; `fallback` when it is listed without a code.
std::optional<DWORD> SeamFailure(const char* env, std::string_view name, DWORD fallback);

// The time-out to wait for: `timeout`, shortened to KVWIN_MAX_WAIT_MS when
// that is set and smaller. INFINITE stays.
DWORD SeamWaitTimeout(DWORD timeout);

} // namespace kvwin
