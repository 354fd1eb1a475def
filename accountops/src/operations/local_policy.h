// OpenLocalPolicy: this computer's local security policy with all access,
// which only an administrator gets.
#pragma once

#include <ntsecapi.h>

namespace kvops {

// The policy handle, or nullptr.
LSA_HANDLE OpenLocalPolicy();

} // namespace kvops
