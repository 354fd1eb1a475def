// LocalizeGroupName: the English name of a built-in group replaced by the
// name this computer gives the group, found through the group's SID.
#pragma once

#include <string>

#include <windef.h>

namespace kvops {

// 1 when `groupName` ("Administrators", "Users" or "Guests", exactly) was
// replaced by the local name; 0 for any other name; otherwise the Windows
// error of converting the SID or looking it up.
INT LocalizeGroupName(std::u16string* groupName);

} // namespace kvops
