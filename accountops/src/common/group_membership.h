// Putting one of the product's accounts into a local group, shared by
// AddUserToGroup and AddUserToGroup2k.
#pragma once

#include <string>

#include <windef.h>

namespace kvops {

// The longest group name a caller may give, in characters.
inline constexpr size_t kMaxGroupName = 126;

// Adds the account, named without a domain part, as the one member of the
// local group; 1 on success, otherwise the status of
// NetLocalGroupAddMembers (or the error of reading the computer name).
INT AddProductAccountToGroup(INT boolAdminAccount, const std::u16string& groupName);

} // namespace kvops
