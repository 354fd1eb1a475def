// NetLocalGroupAddMembers, NetLocalGroupDelMembers and NetLocalGroupSetInfo:
// the members and names of this computer's local groups.
#include <optional>
#include <string>
#include <vector>

#include "accounts/account_rules.h"
#include "accounts/account_store.h"
#include <kvwin/wide_text.h>
#include <lm.h>

using kvwin::accounts::AccountTables;
using kvwin::accounts::Principal;
using kvwin::accounts::PrincipalKind;
using kvwin::accounts::RequireAdministrator;
using kvwin::accounts::WithAccounts;

namespace {

// The group of that name, or NERR_GroupNotFound.
DWORD FindGroup(AccountTables& tables, const char16_t* name, std::optional<Principal>* group) {
    return kvwin::accounts::FindNamed(tables, name, PrincipalKind::Group, NERR_GroupNotFound,
                                      group);
}

// The group an administrator is about to change: ERROR_ACCESS_DENIED for
// anyone else, NERR_GroupNotFound when there is no such group.
DWORD GroupToChange(AccountTables& tables, const char16_t* name, std::optional<Principal>* group) {
    if (DWORD err = RequireAdministrator(tables))
        return err;
    return FindGroup(tables, name, group);
}

// The members that the entries name: users of this computer, each once.
DWORD ResolveMembers(AccountTables& tables, const LOCALGROUP_MEMBERS_INFO_3* entries, DWORD count,
                     std::vector<Principal>* members) {
    for (DWORD i = 0; i < count; ++i) {
        std::optional<Principal> member;
        if (DWORD err = kvwin::accounts::FindAccount(
                tables, kvwin::WideString(entries[i].lgrmi3_domainandname), &member))
            return err;
        if (!member)
            return ERROR_NO_SUCH_MEMBER;
        if (member->kind != PrincipalKind::User)
            return ERROR_INVALID_MEMBER;
        members->push_back(std::move(*member));
    }
    return NERR_Success;
}

enum class Change { Add, Remove };

DWORD ChangeMembers(LPCWSTR servername, LPCWSTR groupname, DWORD level, LPBYTE buf,
                    DWORD totalentries, Change change) {
    if (level != 3)
        return ERROR_INVALID_LEVEL;
    if (groupname == nullptr || (buf == nullptr && totalentries != 0))
        return ERROR_INVALID_PARAMETER;
    if (!kvwin::accounts::IsThisComputer(servername))
        return NERR_InvalidComputer;
    const auto* entries = reinterpret_cast<const LOCALGROUP_MEMBERS_INFO_3*>(buf);
    // All entries or none: the transaction rolls back on the first refusal.
    return WithAccounts(true, [&](AccountTables& t) -> DWORD {
        std::optional<Principal> group;
        if (DWORD err = GroupToChange(t, groupname, &group))
            return err;
        std::vector<Principal> members;
        if (DWORD err = ResolveMembers(t, entries, totalentries, &members))
            return err;
        for (const Principal& member : members) {
            bool already = false;
            if (DWORD err = t.IsMember(group->sid, member.sid, &already))
                return err;
            if (change == Change::Add) {
                if (already)
                    return ERROR_MEMBER_IN_ALIAS;
                if (DWORD err = t.AddMember(group->sid, member.sid))
                    return err;
            } else {
                if (!already)
                    return ERROR_MEMBER_NOT_IN_ALIAS;
                if (DWORD err = t.RemoveMember(group->sid, member.sid))
                    return err;
            }
        }
        return NERR_Success;
    });
}

} // namespace

extern "C" NET_API_STATUS WINAPI NetLocalGroupAddMembers(LPCWSTR servername, LPCWSTR groupname,
                                                         DWORD level, LPBYTE buf,
                                                         DWORD totalentries) {
    return ChangeMembers(servername, groupname, level, buf, totalentries, Change::Add);
}

extern "C" NET_API_STATUS WINAPI NetLocalGroupDelMembers(LPCWSTR servername, LPCWSTR groupname,
                                                         DWORD level, LPBYTE buf,
                                                         DWORD totalentries) {
    return ChangeMembers(servername, groupname, level, buf, totalentries, Change::Remove);
}

extern "C" NET_API_STATUS WINAPI NetLocalGroupSetInfo(LPCWSTR servername, LPCWSTR groupname,
                                                      DWORD level, LPBYTE buf, LPDWORD parm_err) {
    if (parm_err != nullptr)
        *parm_err = 0;
    if (level != 0)
        return ERROR_INVALID_LEVEL;
    if (groupname == nullptr || buf == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (!kvwin::accounts::IsThisComputer(servername))
        return NERR_InvalidComputer;
    std::u16string name = kvwin::WideString(reinterpret_cast<LOCALGROUP_INFO_0*>(buf)->lgrpi0_name);
    if (name.empty() || name.size() > GNLEN)
        return ERROR_INVALID_PARAMETER;
    return WithAccounts(true, [&](AccountTables& t) -> DWORD {
        std::optional<Principal> group;
        if (DWORD err = GroupToChange(t, groupname, &group))
            return err;
        std::optional<Principal> taken;
        if (DWORD err = t.FindByName(name, &taken))
            return err;
        if (taken && taken->sid != group->sid)
            return taken->kind == PrincipalKind::User ? NERR_UserExists : NERR_GroupExists;
        return t.Rename(group->sid, name);
    });
}
