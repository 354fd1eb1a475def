// NetUserGetInfo, NetUserAdd, NetUserDel and NetUserChangePassword over the
// account tables, and the network management buffers.
#include <cstdlib>
#include <optional>
#include <string>

#include "accounts/account_rules.h"
#include "accounts/account_store.h"
#include "accounts/net_buffer.h"
#include "security/sid_bytes.h"
#include <kvwin/wide_text.h>
#include <lm.h>

using kvwin::accounts::AccountTables;
using kvwin::accounts::Principal;
using kvwin::accounts::PrincipalKind;
using kvwin::accounts::RequireAdministrator;
using kvwin::accounts::WithAccounts;

namespace {

// Windows' rule for account names: 1 to 20 characters, none of them a
// control character or one of "/\[]:|<>+=;,?*@, and not only dots and
// blanks.
bool IsValidAccountName(const std::u16string& name) {
    static constexpr std::u16string_view kForbidden = u"\"/\\[]:|<>+=;,?*@";
    if (name.empty() || name.size() > LM20_UNLEN)
        return false;
    bool onlyDotsAndBlanks = true;
    for (char16_t c : name) {
        if (c < 0x20 || kForbidden.find(c) != std::u16string_view::npos)
            return false;
        if (c != u'.' && c != u' ')
            onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks;
}

// The user of that name, or NERR_UserNotFound.
DWORD FindUser(AccountTables& tables, const char16_t* name, std::optional<Principal>* user) {
    return kvwin::accounts::FindNamed(tables, name, PrincipalKind::User, NERR_UserNotFound, user);
}

} // namespace

namespace kvwin::accounts {

BYTE* PackedBlock::Allocate(size_t fixed, size_t units) {
    return static_cast<BYTE*>(std::calloc(1, fixed + units * sizeof(WCHAR)));
}

} // namespace kvwin::accounts

extern "C" NET_API_STATUS WINAPI NetApiBufferAllocate(DWORD ByteCount, LPVOID* Buffer) {
    if (Buffer == nullptr)
        return ERROR_INVALID_PARAMETER;
    *Buffer = std::calloc(1, ByteCount == 0 ? 1 : ByteCount);
    return *Buffer == nullptr ? ERROR_NOT_ENOUGH_MEMORY : NERR_Success;
}

extern "C" NET_API_STATUS WINAPI NetApiBufferFree(LPVOID Buffer) {
    std::free(Buffer);
    return NERR_Success;
}

extern "C" NET_API_STATUS WINAPI NetUserGetInfo(LPCWSTR servername, LPCWSTR username, DWORD level,
                                                LPBYTE* bufptr) {
    if (bufptr == nullptr || username == nullptr)
        return ERROR_INVALID_PARAMETER;
    *bufptr = nullptr;
    if (level != 0 && level != 10)
        return ERROR_INVALID_LEVEL;
    if (!kvwin::accounts::IsThisComputer(servername))
        return NERR_InvalidComputer;
    std::optional<Principal> user;
    if (DWORD err =
            WithAccounts(false, [&](AccountTables& t) { return FindUser(t, username, &user); }))
        return err;
    using kvwin::accounts::PackedBlock;
    if (level == 0) {
        BYTE* block = PackedBlock::Allocate(sizeof(USER_INFO_0), user->name.size() + 1);
        if (block == nullptr)
            return ERROR_NOT_ENOUGH_MEMORY;
        PackedBlock strings(block, sizeof(USER_INFO_0));
        reinterpret_cast<USER_INFO_0*>(block)->usri0_name = strings.Add(user->name);
        *bufptr = block;
        return NERR_Success;
    }
    BYTE* block =
        PackedBlock::Allocate(sizeof(USER_INFO_10), user->name.size() + user->comment.size() + 4);
    if (block == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;
    PackedBlock strings(block, sizeof(USER_INFO_10));
    auto* info = reinterpret_cast<USER_INFO_10*>(block);
    info->usri10_name = strings.Add(user->name);
    info->usri10_comment = strings.Add(user->comment);
    info->usri10_usr_comment = strings.Add(u"");
    info->usri10_full_name = strings.Add(u"");
    *bufptr = block;
    return NERR_Success;
}

extern "C" NET_API_STATUS WINAPI NetUserAdd(LPCWSTR servername, DWORD level, LPBYTE buf,
                                            LPDWORD parm_err) {
    if (parm_err != nullptr)
        *parm_err = 0;
    if (level != 1)
        return ERROR_INVALID_LEVEL;
    if (buf == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (!kvwin::accounts::IsThisComputer(servername))
        return NERR_InvalidComputer;
    const auto* info = reinterpret_cast<const USER_INFO_1*>(buf);
    Principal user;
    user.name = kvwin::WideString(info->usri1_name);
    user.comment = kvwin::WideString(info->usri1_comment);
    user.flags = info->usri1_flags;
    user.priv = info->usri1_priv;
    std::u16string password = kvwin::WideString(info->usri1_password);
    if (!IsValidAccountName(user.name))
        return NERR_BadUsername;
    if (user.priv != USER_PRIV_USER || password.size() > PWLEN)
        return ERROR_INVALID_PARAMETER;
    std::optional<std::string> hash = kvwin::accounts::HashPassword(password);
    if (!hash)
        return ERROR_INVALID_PARAMETER;
    user.passwordHash = *hash;
    return WithAccounts(true, [&](AccountTables& t) -> DWORD {
        if (DWORD err = RequireAdministrator(t))
            return err;
        std::optional<Principal> taken;
        if (DWORD err = t.FindByName(user.name, &taken))
            return err;
        if (taken)
            return taken->kind == PrincipalKind::User ? NERR_UserExists : NERR_GroupExists;
        if (DWORD err = t.AddUser(&user))
            return err;
        return t.AddMember(kvwin::security::kUsersSid, user.sid);
    });
}

extern "C" NET_API_STATUS WINAPI NetUserDel(LPCWSTR servername, LPCWSTR username) {
    if (username == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (!kvwin::accounts::IsThisComputer(servername))
        return NERR_InvalidComputer;
    return WithAccounts(true, [&](AccountTables& t) -> DWORD {
        if (DWORD err = RequireAdministrator(t))
            return err;
        std::optional<Principal> user;
        if (DWORD err = FindUser(t, username, &user))
            return err;
        return t.Delete(user->sid);
    });
}

extern "C" NET_API_STATUS WINAPI NetUserChangePassword(LPCWSTR domainname, LPCWSTR username,
                                                       LPCWSTR oldpassword, LPCWSTR newpassword) {
    if (username == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (!kvwin::accounts::IsThisComputer(domainname))
        return NERR_InvalidComputer;
    std::u16string next = kvwin::WideString(newpassword);
    if (next.size() > PWLEN)
        return NERR_PasswordTooShort;
    // Hashed before the transaction: hashing takes a while on purpose.
    std::optional<std::string> hash = kvwin::accounts::HashPassword(next);
    if (!hash)
        return ERROR_INVALID_PASSWORD;
    std::u16string old = kvwin::WideString(oldpassword);
    // The old password is checked outside the write transaction (hashing is
    // slow on purpose, and the store's lock would be held meanwhile); the
    // change then goes through only if the hash is still the one checked.
    std::optional<Principal> user;
    bool admin = false;
    if (DWORD err = WithAccounts(false, [&](AccountTables& t) -> DWORD {
            if (DWORD e = FindUser(t, username, &user))
                return e;
            return kvwin::accounts::CallerIsAdministrator(t, &admin);
        }))
        return err;
    if ((user->flags & UF_PASSWD_CANT_CHANGE) && !admin)
        return ERROR_ACCESS_DENIED;
    if (!kvwin::accounts::PasswordMatches(old, user->passwordHash))
        return ERROR_INVALID_PASSWORD;
    return WithAccounts(true, [&](AccountTables& t) -> DWORD {
        std::optional<Principal> now;
        if (DWORD err = t.FindBySid(user->sid, &now))
            return err;
        if (!now)
            return NERR_UserNotFound;
        if (now->passwordHash != user->passwordHash)
            return ERROR_INVALID_PASSWORD; // changed meanwhile: the old one no longer holds
        return t.SetPassword(user->sid, *hash);
    });
}
