// The machine store's accounts as an administrator looks at them (what
// `kvwin net` lists), and what `kvwin machine init` seeds besides registry
// values: the account tables with the built-in groups, and the Windows
// names of the time zones.
#pragma once

#include <string>
#include <vector>

#include <windef.h>

namespace kvwin {

struct AccountListing {
    std::u16string name;
    std::string sid;
    bool isGroup = false;
    std::u16string comment;
    DWORD flags = 0;                     // users: UF_* flags
    std::vector<std::u16string> members; // groups: member names, in order added
    std::vector<std::u16string> rights;  // in order granted
};

// Every user and group of the current store, users first, each sorted by
// name. ERROR_SUCCESS or the store's error.
DWORD ListAccounts(std::vector<AccountListing>* out);

// Creates the account tables with the built-in groups Administrators,
// Users and Guests when they are missing; existing accounts stay.
DWORD SeedAccountTables();

// Every Windows time-zone name, sorted (ASCII).
std::vector<std::string> WindowsTimeZoneNames();

} // namespace kvwin
