// The kind of DBMS behind a connection, told from the driver's DBMS name.
#pragma once

#include <string_view>

namespace dbadmin {

enum DbmsType {
    DbmsAccess = 0,
    DbmsSqlServer = 1,
    DbmsOracle = 3,
    DbmsSybase = 4,
    DbmsOther = 5,
};

// Lower-cases the name and looks for "access", "sql server", "oracle",
// "sybase" in this order; DbmsOther when none is found.
DbmsType DbmsTypeFromName(std::string_view dbmsName);

} // namespace dbadmin
