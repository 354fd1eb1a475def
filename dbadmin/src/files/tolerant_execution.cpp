// Runs one statement whose failure the caller may expect: a tolerated SQL
// state, or a query without rows, gives false without a word; any other
// failure writes the error line and sets ErrorFlag.
#include "files/sql_literals.h"

#include "files/ascii_text.h"
#include "pages/pages.h"
#include "run_state.h"

namespace dbadmin {

namespace {

// MySQL and MariaDB read a backslash in a string literal as an escape by
// default, so a value ending in a backslash would end its literal early
// despite its doubled apostrophes. Their sessions are switched to literal
// backslashes, as every other DBMS reads them, before such a text runs.
constexpr char kLiteralBackslashes[] =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, "
    "',NO_BACKSLASH_ESCAPES'))";

bool ContainsIgnoreCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size())
        return false;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (EqualsIgnoreCase(text.substr(i, word.size()), word))
            return true;
    }
    return false;
}

bool ReadsBackslashEscapes(DataSource& dataSource) {
    SQLHDBC connection = SQL_NULL_HDBC;
    if (dataSource.GetConnection(&connection) != 0)
        return false; // the statement itself reports the connection failure
    char name[256] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof(name), &length);
    dataSource.ReleaseConnection(connection);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        return false;
    name[sizeof(name) - 1] = '\0';
    std::string_view dbmsName(name);
    return ContainsIgnoreCase(dbmsName, "mysql") || ContainsIgnoreCase(dbmsName, "mariadb");
}

bool Fail(const Statement& statement) {
    WriteErrorLine(statement.GetError());
    ErrorFlag = true;
    return false;
}

} // namespace

bool ExecuteTolerating(DataSource& dataSource, std::unique_ptr<Statement>& statementSlot,
                       const std::string& sqlText, const char* toleratedState, bool noRowIsFalse) {
    statementSlot.reset();
    if (sqlText.find('\\') != std::string::npos && ReadsBackslashEscapes(dataSource)) {
        statementSlot = std::make_unique<Statement>(dataSource, kLiteralBackslashes);
        if (!statementSlot->GetError().empty())
            return Fail(*statementSlot); // never run the text with escapes active
        statementSlot.reset();
    }

    statementSlot = std::make_unique<Statement>(dataSource, sqlText.c_str());
    const Statement& statement = *statementSlot;
    if (statement.GetError().empty())
        return true;
    if (noRowIsFalse && statement.LastReturnCode() == SQL_NO_DATA_FOUND)
        return false;
    if (toleratedState && statement.SqlState() == toleratedState)
        return false;
    return Fail(statement);
}

} // namespace dbadmin
