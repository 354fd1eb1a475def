// The product's two accounts on this computer: the administrator account
// "KADM4" and the anonymous account "KUSR4", each followed directly by the
// computer name, and the descriptions they are created with.
#pragma once

#include <string>

#include <windef.h>

namespace kvops {

inline constexpr const char16_t* kAdminPrefix = u"KADM4";
inline constexpr const char16_t* kAnonymousPrefix = u"KUSR4";
inline constexpr const char16_t* kAdminDescription = u"Korvane Administrator Account (VEV)";
inline constexpr const char16_t* kAnonymousDescription = u"Korvane Anonymous Account";

// The longest account name: a prefix and a computer name of 15 characters.
inline constexpr size_t kMaxAccountName = 20;

// The account's name (boolAdminAccount nonzero: the administrator
// account). ERROR_SUCCESS, or the error of reading the computer name.
DWORD ProductAccountName(INT boolAdminAccount, std::u16string* name);

const char16_t* ProductAccountDescription(INT boolAdminAccount);

// This computer's name as GetComputerNameW gives it; ERROR_SUCCESS or its
// error.
DWORD ThisComputerName(std::u16string* name);

} // namespace kvops
