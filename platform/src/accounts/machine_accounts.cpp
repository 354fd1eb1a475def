// The administrator's view of the account tables and the seeding of a
// fresh store (see <kvwin/machine_accounts.h>).
#include <kvwin/machine_accounts.h>

#include <map>

#include "accounts/account_store.h"
#include "timezone/windows_zones.h"
#include <winerror.h>

namespace kvwin {

DWORD ListAccounts(std::vector<AccountListing>* out) {
    out->clear();
    using accounts::AccountTables;
    using accounts::Principal;
    using accounts::PrincipalKind;
    return accounts::WithAccounts(false, [&](AccountTables& t) -> DWORD {
        std::vector<Principal> users, groups;
        if (DWORD err = t.List(PrincipalKind::User, &users))
            return err;
        if (DWORD err = t.List(PrincipalKind::Group, &groups))
            return err;
        std::map<std::string, std::u16string> nameOf;
        for (const Principal& p : users)
            nameOf[p.sid] = p.name;
        for (const std::vector<Principal>* list : {&users, &groups}) {
            for (const Principal& p : *list) {
                AccountListing entry;
                entry.name = p.name;
                entry.sid = p.sid;
                entry.isGroup = p.kind == PrincipalKind::Group;
                entry.comment = p.comment;
                entry.flags = p.flags;
                if (DWORD err = t.Rights(p.sid, &entry.rights))
                    return err;
                if (entry.isGroup) {
                    std::vector<std::string> sids;
                    if (DWORD err = t.Members(p.sid, &sids))
                        return err;
                    for (const std::string& sid : sids) {
                        auto it = nameOf.find(sid);
                        entry.members.push_back(it != nameOf.end()
                                                    ? it->second
                                                    : std::u16string(sid.begin(), sid.end()));
                    }
                }
                out->push_back(std::move(entry));
            }
        }
        return ERROR_SUCCESS;
    });
}

DWORD SeedAccountTables() {
    return accounts::WithAccounts(true, [](accounts::AccountTables&) { return ERROR_SUCCESS; });
}

std::vector<std::string> WindowsTimeZoneNames() {
    return timezone::AllWindowsZones();
}

} // namespace kvwin
