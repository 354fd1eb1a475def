// AddUserToGroup2k: AddUserToGroup, with the group's English built-in name
// first turned into this computer's name for it when asked.
#include <string>

#include "common/group_membership.h"
#include "common/narrow_text.h"
#include "ops2k/kv_ops2k.h"
#include "ops2k/localize_group_name.h"

extern "C" INT AddUserToGroup2k(INT boolAdminAccount, const char* strGroupName,
                                INT boolLocalizeGroup) {
    std::u16string group = kvops::Widen(strGroupName, kvops::kMaxGroupName);
    if (boolLocalizeGroup != 0) {
        INT localized = kvops::LocalizeGroupName(&group);
        if (localized != 1)
            return localized;
    }
    return kvops::AddProductAccountToGroup(boolAdminAccount, group);
}
