// Tells the kind of DBMS from the DBMS name that the driver reports.
#include "db/dbms_type.h"

#include <string>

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

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

} // namespace

DbmsType DbmsTypeFromName(std::string_view dbmsName) {
    const std::string lower = AsciiLower(dbmsName);
    for (const NamePart& entry : kNameParts) {
        if (lower.find(entry.part) != std::string::npos)
            return entry.type;
    }
    return DbmsOther;
}

} // namespace dbadmin
