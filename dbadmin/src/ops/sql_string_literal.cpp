// String literals with doubled apostrophes, and the session switch that makes
// MySQL and MariaDB read backslashes in them as plain characters.
#include "ops/sql_string_literal.h"

#include "db/statement.h"
#include "files/ascii_text.h"

namespace dbadmin {
namespace {

constexpr char kLiteralBackslashes[] =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, "
    "',NO_BACKSLASH_ESCAPES'))";

bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (EqualsIgnoreCase(text.substr(i, word.size()), word))
            return true;
    }
    return false;
}

// Whether the open connection's DBMS reads "\" in a literal as an escape.
bool ReadsBackslashEscapes(DataSource& dataSource) {
    SQLHDBC connection = SQL_NULL_HDBC;
    if (dataSource.GetConnection(&connection) != 0)
        return false; // the statement itself then reports the connection
    char name[256] = {};
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length);
    dataSource.ReleaseConnection(connection);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        return false;
    name[sizeof name - 1] = '\0';
    const std::string_view dbmsName(name);
    return ContainsIgnoreCase(dbmsName, "mysql") || ContainsIgnoreCase(dbmsName, "mariadb");
}

} // namespace

std::string SqlStringLiteral(std::string_view text) {
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '\'';
    for (char c : text) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

std::string PrepareLiteralSession(DataSource& dataSource, std::string_view sqlText) {
    if (sqlText.find('\\') == std::string_view::npos || !ReadsBackslashEscapes(dataSource))
        return std::string();
    Statement switchMode(dataSource, kLiteralBackslashes);
    return switchMode.GetError();
}

} // namespace dbadmin
