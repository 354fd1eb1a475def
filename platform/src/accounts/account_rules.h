// What the account calls share: this computer's name and the server names
// that stand for it, who counts as an administrator, account names with
// their domains, and password hashing.
#pragma once

#include <optional>
#include <string>

#include "accounts/account_store.h"
#include <securitybaseapi.h>
#include <windef.h>

namespace kvwin::accounts {

inline constexpr const char16_t* kBuiltinDomain = u"BUILTIN";
inline constexpr const char16_t* kEveryoneName = u"Everyone";

// This computer's name as 16-bit text ("" when the store names none).
std::u16string ComputerName();

// Whether a server (or system, or domain) name given to a call stands for
// this computer: null, empty, or its name, with or without a leading "\\".
bool IsThisComputer(const char16_t* server);

// Root, or a process whose user's name is an account of this computer in
// the built-in Administrators group.
DWORD CallerIsAdministrator(AccountTables& tables, bool* yes);
// ERROR_ACCESS_DENIED unless the caller counts as an administrator.
DWORD RequireAdministrator(AccountTables& tables);

// The account of that (unqualified) name when it is of that kind; `missing`
// when there is none of that kind.
DWORD FindNamed(AccountTables& tables, const char16_t* name, PrincipalKind kind, DWORD missing,
                std::optional<Principal>* out);

// The domain an account is named in: BUILTIN for the built-in groups, this
// computer's name for the rest.
std::u16string DomainOf(const Principal& principal);

// An account by "name" or "DOMAIN\name" (the domain being this computer's
// name or BUILTIN); nothing when there is none.
DWORD FindAccount(AccountTables& tables, const std::u16string& qualified,
                  std::optional<Principal>* out);

// A libxcrypt hash of the password (its UTF-8 form) with a fresh yescrypt
// setting; nothing when the password holds a lone surrogate or hashing
// fails.
std::optional<std::string> HashPassword(const std::u16string& password);
bool PasswordMatches(const std::u16string& password, const std::string& hash);

} // namespace kvwin::accounts
