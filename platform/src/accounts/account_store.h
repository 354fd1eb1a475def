// The account database of the machine store: local users, local groups
// (the built-in Administrators, Users and Guests among them), group
// members and account rights, as tables of the store's registry.db that
// share its connection, lock and transactions.
//
//   sam_domain(sid)                     this computer's domain SID (S-1-5-21-x-y-z)
//   sam_principals(sid, rid, kind, name, fold, comment, flags, priv,
//                  password_hash, password_set)
//   sam_members(group_sid, member_sid)  in the order members were added
//   lsa_rights(sid, name)               in the order rights were granted
//
// Names are kept as UTF-8 and matched through their Unicode case fold, as
// Windows matches account names. Passwords are kept only as libxcrypt
// hashes. A store without these tables reads as one that holds the
// built-in groups alone; the first change creates them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <windef.h>

namespace kvwin::accounts {

enum class PrincipalKind : int { User = 1, Group = 4 };

struct Principal {
    std::string sid; // text form
    int64_t rid = 0;
    PrincipalKind kind = PrincipalKind::User;
    std::u16string name;
    std::u16string comment;
    DWORD flags = 0;
    DWORD priv = 0;
    std::string passwordHash;
    int64_t passwordSet = 0; // seconds since 1970
};

// The built-in group names as a fresh store seeds them.
struct BuiltinGroup {
    const char* sid;
    int64_t rid;
    const char16_t* name;
    const char16_t* comment;
};
const std::vector<BuiltinGroup>& BuiltinGroups();

// The tables inside one transaction. Methods return ERROR_SUCCESS or a
// Windows error of the store (ERROR_CANTREAD, ERROR_CANTWRITE, ...).
class AccountTables {
  public:
    explicit AccountTables(sqlite3* db) : db_(db) {}

    DWORD FindByName(const std::u16string& name, std::optional<Principal>* out);
    DWORD FindBySid(const std::string& sid, std::optional<Principal>* out);
    DWORD List(PrincipalKind kind, std::vector<Principal>* out);
    // Gives the new user the next free relative id of this computer's
    // domain; its SID goes into `user->sid`.
    DWORD AddUser(Principal* user);
    // The principal with its memberships (as member and as group) and rights.
    DWORD Delete(const std::string& sid);
    DWORD SetPassword(const std::string& sid, const std::string& hash);
    DWORD Rename(const std::string& sid, const std::u16string& name);

    DWORD IsMember(const std::string& group, const std::string& member, bool* yes);
    DWORD AddMember(const std::string& group, const std::string& member);
    DWORD RemoveMember(const std::string& group, const std::string& member);
    DWORD Members(const std::string& group, std::vector<std::string>* sids);

    DWORD Rights(const std::string& sid, std::vector<std::u16string>* names);
    DWORD AddRight(const std::string& sid, const std::u16string& name);
    DWORD RemoveRight(const std::string& sid, const std::u16string& name);

    DWORD DomainSid(std::string* sid);

  private:
    sqlite3* db_;
};

// Runs `work` on the account tables of the current machine store in one
// transaction (a write transaction when `write`), committed when work gives
// ERROR_SUCCESS and rolled back otherwise. For writing, a store that cannot
// be written gives ERROR_ACCESS_DENIED before work runs.
DWORD WithAccounts(bool write, const std::function<DWORD(AccountTables&)>& work);

// The account name's case fold, the key names are matched by.
std::string FoldedName(const std::u16string& name);

} // namespace kvwin::accounts
