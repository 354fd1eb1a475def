// One member added to one local group.
#include "common/group_membership.h"

#include "common/product_account.h"
#include <lm.h>

namespace kvops {

INT AddProductAccountToGroup(INT boolAdminAccount, const std::u16string& groupName) {
    std::u16string account;
    if (DWORD err = ProductAccountName(boolAdminAccount, &account))
        return static_cast<INT>(err);
    std::u16string member = account;
    LOCALGROUP_MEMBERS_INFO_3 entry{member.data()};
    NET_API_STATUS status =
        NetLocalGroupAddMembers(nullptr, groupName.c_str(), 3, reinterpret_cast<LPBYTE>(&entry), 1);
    return status == NERR_Success ? 1 : static_cast<INT>(status);
}

} // namespace kvops
