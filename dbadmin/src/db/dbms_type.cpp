// Tells the kind of DBMS from the DBMS name that the driver reports.
#include "db/dbms_type.h"

#include <string>

#include <kvwin/ascii.h>

namespace dbadmin {
namespace {

struct NamePart {
    const char* part;
    DbmsType type;
};

// Tested in this order: a name with both "sql server" and "sybase" is SQL
// Server.
constexpr NamePart kNameParts[] = {
    {"access", DbmsAccess},
    {"sql server", DbmsSqlServer},
    {"oracle", DbmsOracle},
    {"sybase", DbmsSybase},
};

} // namespace

DbmsType DbmsTypeFromName(std::string_view dbmsName) {
    const std::string lower = kvwin::FoldAscii(dbmsName);
    for (const NamePart& entry : kNameParts) {
        if (lower.find(entry.part) != std::string::npos)
            return entry.type;
    }
    return DbmsOther;
}

} // namespace dbadmin
