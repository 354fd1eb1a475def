// The export of KVOps2k (ordinal 1, see KVOps2k.map).
#pragma once

#include <windef.h>

extern "C" {
INT AddUserToGroup2k(INT boolAdminAccount, const char* strGroupName, INT boolLocalizeGroup);
}
