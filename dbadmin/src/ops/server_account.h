// The database account that the product uses on the server DBMSs (SQL Server
// and Oracle). The installation stores it under the product registry key, in
// the version key's values ServerDatabaseUserId and ServerDatabasePassword;
// nothing of it is built into the program.
#pragma once

#include <string>

namespace dbadmin {

inline constexpr char kServerUserIdValue[] = "ServerDatabaseUserId";
inline constexpr char kServerPasswordValue[] = "ServerDatabasePassword";

struct ServerAccount {
    std::string userId;
    // Never written to a page or the log.
    std::string password;
};

// The installation's values; "" for a value that is not set.
ServerAccount ReadServerAccount();

} // namespace dbadmin
