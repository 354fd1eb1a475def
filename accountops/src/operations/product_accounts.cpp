// AddWindowsUser, DelWindowsUser, IsUserPresent, IsValidPassword and
// AddUserToGroup: the product's accounts on this computer.
#include <string>

#include "common/group_membership.h"
#include "common/narrow_text.h"
#include "common/product_account.h"
#include "operations/account_password.h"
#include "operations/kv_operations.h"
#include <lm.h>
#include <winerror.h>

namespace {

// NetUserGetInfo at level 10; the buffer is released at once.
NET_API_STATUS LookUpAccount(const std::u16string& name) {
    LPBYTE info = nullptr;
    NET_API_STATUS status = NetUserGetInfo(nullptr, name.c_str(), 10, &info);
    if (info != nullptr)
        NetApiBufferFree(info);
    return status;
}

INT Result(NET_API_STATUS status) {
    return status == NERR_Success ? 1 : static_cast<INT>(status);
}

} // namespace

extern "C" INT AddWindowsUser(INT boolAdminAccount, char* strPassword, INT boolGeneratePassword) {
    std::u16string name;
    if (DWORD err = kvops::ProductAccountName(boolAdminAccount, &name))
        return static_cast<INT>(err);
    // An account that exists, or a look-up that fails for another reason:
    // nothing is created and the caller's buffer stays as it is.
    if (LookUpAccount(name) != NERR_UserNotFound)
        return 1;
    if (strPassword == nullptr)
        return static_cast<INT>(ERROR_INVALID_PARAMETER);

    std::u16string password;
    if (boolGeneratePassword == 1) {
        char16_t generated[kvops::kPasswordLength + 1] = {};
        if (!kvops::GenerateAccountPassword(generated))
            return static_cast<INT>(ERROR_GEN_FAILURE);
        password = generated;
        // Handed back before the account is made, so the caller has it
        // even when the creation fails.
        kvops::NarrowInto(password, strPassword);
    } else {
        password = kvops::Widen(strPassword, kvops::kPasswordLength);
    }

    std::u16string comment = kvops::ProductAccountDescription(boolAdminAccount);
    USER_INFO_1 info{};
    info.usri1_name = name.data();
    info.usri1_password = password.data();
    info.usri1_password_age = 0;
    info.usri1_priv = USER_PRIV_USER;
    info.usri1_home_dir = nullptr;
    info.usri1_comment = comment.data();
    info.usri1_flags = UF_SCRIPT | UF_PASSWD_CANT_CHANGE | UF_DONT_EXPIRE_PASSWD;
    info.usri1_script_path = nullptr;
    NET_API_STATUS status = NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), nullptr);
    password.assign(password.size(), u'\0');
    return Result(status);
}

extern "C" INT DelWindowsUser(INT boolAdminAccount) {
    std::u16string name;
    if (DWORD err = kvops::ProductAccountName(boolAdminAccount, &name))
        return static_cast<INT>(err);
    return Result(NetUserDel(nullptr, name.c_str()));
}

extern "C" INT IsUserPresent(const char* strUserName) {
    return LookUpAccount(kvops::Widen(strUserName)) == NERR_UserNotFound ? 0 : 1;
}

extern "C" INT IsValidPassword(const char* strUserName, const char* strPassword) {
    std::u16string computer;
    if (DWORD err = kvops::ThisComputerName(&computer))
        return static_cast<INT>(err);
    std::u16string user = kvops::Widen(strUserName);
    std::u16string password = kvops::Widen(strPassword);
    // Changing the password to itself tests it (and restarts its age).
    return Result(
        NetUserChangePassword(computer.c_str(), user.c_str(), password.c_str(), password.c_str()));
}

extern "C" INT AddUserToGroup(INT boolAdminAccount, const char* strGroupName) {
    return kvops::AddProductAccountToGroup(boolAdminAccount,
                                           kvops::Widen(strGroupName, kvops::kMaxGroupName));
}
