// The password of a product account: at most 14 characters, generated from
// the cryptographic random source or taken from the caller.
#pragma once

#include <string>

namespace kvops {

inline constexpr size_t kPasswordLength = 14;

// Writes a new password of exactly 14 characters and a NUL into the
// 15 units of `password`. false when the random source fails (nothing
// weaker is used instead).
bool GenerateAccountPassword(char16_t* password);

} // namespace kvops
