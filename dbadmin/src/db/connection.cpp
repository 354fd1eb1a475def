// Connecting to a data source with the data-source text as the whole
// connection string, and reading the driver information that decides the
// DBMS kind and the fetch policy.
#include "db/connection.h"

#include <climits>
#include <string>
#include <string_view>
#include <utility>

#include "ascii_text.h"
#include "db/error_report.h"

namespace dbadmin {
namespace {

constexpr const char* kConnectOperation = "SQLConnect()";
constexpr const char* kDriverConnectOperation = "SQLDriverConnect()";
constexpr const char* kAllocConnectLocation = "HDB0000";
constexpr const char* kDriverConnectLocation = "HDB0001";

constexpr const char* kSessionOperation = "SQLExecDirect()";

// MySQL and MariaDB read a backslash in a string literal as an escape by
// default, so a value ending in a backslash would end its literal early
// despite its doubled apostrophes. Their sessions are switched to literal
// backslashes, as every other DBMS reads them, before any statement runs.
constexpr const char kLiteralBackslashes[] =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, "
    "',NO_BACKSLASH_ESCAPES'))";

constexpr SQLSMALLINT kCompletedStringSize = 2048;
// The driver texts are read with one byte to spare in their fields.
constexpr SQLSMALLINT kInfoBufferLength = 79;

const char* ConformanceText(SQLUSMALLINT level) {
    switch (level) {
    case 0:
        return "None";
    case 1:
        return "Level 1";
    case 2:
        return "Level 2";
    default:
        return "unknown";
    }
}

struct FetchPolicy {
    bool lazyColumns;
    bool inOrderGetData;
};

FetchPolicy PolicyOf(DbmsType type) {
    switch (type) {
    case DbmsSqlServer:
        return {false, true};
    case DbmsOracle:
    case DbmsSybase:
        return {true, true};
    default:
        return {true, false};
    }
}

} // namespace

Connection::Connection(SQLHENV environment, std::string dsn, std::string userId,
                       std::string password)
    : environment_(environment), dsn_(std::move(dsn)), userId_(std::move(userId)),
      password_(std::move(password)) {
    SQLHDBC handle = SQL_NULL_HDBC;
    SQLRETURN rc = SQLAllocConnect(environment_, &handle);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = BuildErrorReport(kConnectOperation, kAllocConnectLocation, rc, environment_,
                                  SQL_NULL_HDBC, SQL_NULL_HSTMT, nullptr, &sqlState_);
        return;
    }
    handle_ = handle;

    // The text goes to the driver manager byte for byte with its own length;
    // the user id and password are not added.
    SQLCHAR completed[kCompletedStringSize] = {};
    SQLSMALLINT completedLength = 0;
    // A text too long for a 16-bit length goes as a terminated string, so
    // that no length wraps around and cuts it.
    const SQLSMALLINT length = dsn_.size() <= static_cast<size_t>(SHRT_MAX)
                                   ? static_cast<SQLSMALLINT>(dsn_.size())
                                   : static_cast<SQLSMALLINT>(SQL_NTS);
    rc = SQLDriverConnect(handle_, nullptr,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn_.c_str())), length,
                          completed, kCompletedStringSize, &completedLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = BuildErrorReport(kDriverConnectOperation, kDriverConnectLocation, rc, environment_,
                                  handle_, SQL_NULL_HSTMT, nullptr, &sqlState_);
        return;
    }
    ReadDriverInfo();
    UseLiteralBackslashes();
}

// Sets the session's literal-backslash mode where the DBMS needs it. A
// session that cannot be switched is not used: the connection counts as
// failed, so that no statement runs with backslash escapes active.
void Connection::UseLiteralBackslashes() {
    if (!ContainsIgnoreCase(dbmsName_, "mysql") && !ContainsIgnoreCase(dbmsName_, "mariadb"))
        return;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocStmt(handle_, &statement);
    if (SQL_SUCCEEDED(rc)) {
        rc = SQLExecDirect(
            statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kLiteralBackslashes)), SQL_NTS);
    }
    if (!SQL_SUCCEEDED(rc))
        error_ = BuildErrorReport(kSessionOperation, kDriverConnectLocation, rc, environment_,
                                  handle_, statement, nullptr, &sqlState_);
    if (statement != SQL_NULL_HSTMT)
        SQLFreeStmt(statement, SQL_DROP);
}

Connection::~Connection() {
    if (handle_ == SQL_NULL_HDBC)
        return;
    SQLDisconnect(handle_); // also for a connection that never opened
    SQLFreeConnect(handle_);
}

void Connection::ReadDriverInfo() {
    // A value the driver does not deliver leaves its field as it was.
    SQLUSMALLINT conformance = 0xFFFF;
    SQLGetInfo(handle_, SQL_ODBC_API_CONFORMANCE, &conformance, sizeof conformance, nullptr);
    apiConformance_ = ConformanceText(conformance);

    SQLGetInfo(handle_, SQL_ACTIVE_STATEMENTS, &activeStatements_, sizeof activeStatements_,
               nullptr);
    SQLGetInfo(handle_, SQL_ACTIVE_CONNECTIONS, &activeConnections_, sizeof activeConnections_,
               nullptr);

    struct TextInfo {
        SQLUSMALLINT type;
        char* field;
    };
    const TextInfo texts[] = {
        {SQL_DRIVER_NAME, driverName_},     {SQL_DRIVER_ODBC_VER, driverOdbcVersion_},
        {SQL_DRIVER_VER, driverVersion_},   {SQL_SERVER_NAME, serverName_},
        {SQL_DATABASE_NAME, databaseName_}, {SQL_DBMS_NAME, dbmsName_},
        {SQL_DBMS_VER, dbmsVersion_},
    };
    static_assert(kInfoBufferLength < kInfoFieldSize);
    for (const TextInfo& info : texts) {
        SQLGetInfo(handle_, info.type, info.field, kInfoBufferLength, nullptr);
        info.field[kInfoFieldSize - 1] = '\0';
    }

    dbmsType_ = DbmsTypeFromName(dbmsName_);
    const FetchPolicy policy = PolicyOf(dbmsType_);
    lazyColumns_ = policy.lazyColumns;
    inOrderGetData_ = policy.inOrderGetData;
}

} // namespace dbadmin
