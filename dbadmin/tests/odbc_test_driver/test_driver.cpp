// A test ODBC driver that the driver manager loads like any other: every call
// is forwarded to the SQLite ODBC driver (loaded with dlopen, each entry point
// found with dlsym), and only what lets the data source pass for another DBMS
// is changed. Tests of DBMS-specific behaviour thereby run through the real
// driver manager rather than a mock of the ODBC calls.
//
// Keywords, read from the data source's odbc.ini section (DSN=...) and from
// the connection string, which wins; names ignore case:
//   Database=FILE           the SQLite database file (read by the SQLite driver)
//   KvDbmsName=TEXT         SQL_DBMS_NAME to report, e.g. "Microsoft SQL
//                           Server", "Oracle", "Sybase SQL Server", "ACCESS"
//   KvStates=1              report the SQLSTATE that such a DBMS's driver gives
//                           where SQLite gives its general "S1000"/"HY000":
//                           a table that exists "S0001" (ODBC 3: "42S01"), a
//                           missing table "S0002" ("42S02"), a duplicate key
//                           "23000", an invalid cursor state "24000" (a
//                           read after the last row gets "24000" from the
//                           driver manager itself)
//   KvGetDataLog=FILE       append the column number of every SQLGetData call
//                           to FILE, one number a line
//   KvApiConformance=N      SQL_ODBC_API_CONFORMANCE to report (16-bit)
//   KvDisplaySizes=a,b,...  SQL_COLUMN_DISPLAY_SIZE to report for columns 1,
//                           2, ...; an empty item keeps the driver's value
//   KvFailGetData=N         SQLGetData of column N fails with SQL_ERROR
//                           (no diagnostic record), as a broken read would
//   KvFailCommit=N          the N-th commit of a connection (SQLTransact or
//                           SQLEndTran with SQL_COMMIT, counted from 1) and
//                           every later one fails with SQL_ERROR (no
//                           diagnostic record) and commits nothing
//   KvFailAutoCommit=1      switching SQL_AUTOCOMMIT (either way) fails with
//                           SQL_ERROR (no diagnostic record) and changes
//                           nothing
//   KvLoseConnection=N      from the N-th statement of a connection on
//                           (SQLExecDirect calls, counted from 1), every
//                           statement fails as on a connection that has
//                           gone away: the driver's message names the
//                           connection as not open ("no such table:
//                           connection not open", SQLite's own refusal of
//                           the query it is given instead)
//
// Every entry point of the SQLite driver is exported, so its SQLGetFunctions
// answer holds for this driver too. The SQLite driver's own handles are handed
// out unchanged; the
// per-connection settings are kept by connection handle, and statements are mapped to their
// connection.
#include <dlfcn.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

namespace {

constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

struct Settings {
    std::optional<std::string> dbmsName;
    bool states = false;
    std::string getDataLog;
    std::optional<int> apiConformance;
    std::vector<std::optional<SQLLEN>> displaySizes;
    int failGetDataColumn = 0;
    int failCommitFrom = 0; // 0: commits are forwarded
    bool failAutoCommit = false;
    int commits = 0;            // commits asked for on the connection so far
    int loseConnectionFrom = 0; // 0: statements are forwarded
    int statementsRun = 0;      // SQLExecDirect calls on the connection so far
};

std::mutex mutex;
std::map<SQLHDBC, Settings> connections;
std::map<SQLHSTMT, SQLHDBC> statements;

void* SqliteDriver() {
    static void* library = dlopen(kSqliteDriver, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        std::fprintf(stderr, "odbc test driver: %s\n", dlerror());
    return library;
}

void* Resolve(const char* name) {
    void* library = SqliteDriver();
    return library ? dlsym(library, name) : nullptr;
}

// The SQLite driver's entry point of the same name and type.
#define REAL(fn) (reinterpret_cast<decltype(&fn)>(Resolve(#fn)))

// A call whose entry point is missing fails as a driver error would.
#define FORWARD(fn, ...)                                                                           \
    do {                                                                                           \
        auto real = REAL(fn);                                                                      \
        return real ? real(__VA_ARGS__) : SQL_ERROR;                                               \
    } while (0)

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// "KEY=value;KEY2={va;lue}" into upper-cased keys and values.
std::map<std::string, std::string> ParseConnectionString(const std::string& text) {
    std::map<std::string, std::string> pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t equals = text.find('=', pos);
        if (equals == std::string::npos)
            break;
        std::string key = Trim(text.substr(pos, equals - pos));
        std::string value;
        size_t next = equals + 1;
        if (next < text.size() && text[next] == '{') {
            size_t close = text.find('}', next);
            value = text.substr(next + 1,
                                close == std::string::npos ? std::string::npos : close - next - 1);
            next = close == std::string::npos ? text.size() : close + 1;
            size_t semicolon = text.find(';', next);
            next = semicolon == std::string::npos ? text.size() : semicolon + 1;
        } else {
            size_t semicolon = text.find(';', next);
            value = Trim(text.substr(next, semicolon == std::string::npos ? std::string::npos
                                                                          : semicolon - next));
            next = semicolon == std::string::npos ? text.size() : semicolon + 1;
        }
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!key.empty())
            pairs[key] = value;
        pos = next;
    }
    return pairs;
}

std::optional<std::string> Setting(const std::map<std::string, std::string>& pairs,
                                   const std::string& dsn, const char* key) {
    std::string upper = key;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto found = pairs.find(upper);
    if (found != pairs.end())
        return found->second;
    if (dsn.empty())
        return std::nullopt;
    char value[4096] = {};
    int length = SQLGetPrivateProfileString(dsn.c_str(), key, "", value, sizeof value, "odbc.ini");
    if (length <= 0)
        return std::nullopt;
    return std::string(value);
}

Settings ReadSettings(const std::string& connectionString) {
    auto pairs = ParseConnectionString(connectionString);
    std::string dsn = pairs.count("DSN") ? pairs["DSN"] : "";
    Settings settings;
    settings.dbmsName = Setting(pairs, dsn, "KvDbmsName");
    auto states = Setting(pairs, dsn, "KvStates");
    settings.states = states && (*states == "1" || strcasecmp(states->c_str(), "yes") == 0);
    settings.getDataLog = Setting(pairs, dsn, "KvGetDataLog").value_or("");
    if (auto level = Setting(pairs, dsn, "KvApiConformance"); level && !level->empty())
        settings.apiConformance = std::atoi(level->c_str());
    if (auto column = Setting(pairs, dsn, "KvFailGetData"); column && !column->empty())
        settings.failGetDataColumn = std::atoi(column->c_str());
    if (auto from = Setting(pairs, dsn, "KvFailCommit"); from && !from->empty())
        settings.failCommitFrom = std::atoi(from->c_str());
    if (auto from = Setting(pairs, dsn, "KvLoseConnection"); from && !from->empty())
        settings.loseConnectionFrom = std::atoi(from->c_str());
    if (auto fail = Setting(pairs, dsn, "KvFailAutoCommit"))
        settings.failAutoCommit = *fail == "1" || strcasecmp(fail->c_str(), "yes") == 0;
    if (auto sizes = Setting(pairs, dsn, "KvDisplaySizes")) {
        size_t pos = 0;
        while (pos <= sizes->size()) {
            size_t comma = sizes->find(',', pos);
            std::string item = Trim(
                sizes->substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
            if (item.empty())
                settings.displaySizes.emplace_back(std::nullopt);
            else
                settings.displaySizes.emplace_back(std::strtoll(item.c_str(), nullptr, 10));
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
    }
    return settings;
}

std::optional<Settings> SettingsOfConnection(SQLHDBC dbc) {
    std::lock_guard lock(mutex);
    auto found = connections.find(dbc);
    if (found == connections.end())
        return std::nullopt;
    return found->second;
}

std::optional<Settings> SettingsOfStatement(SQLHSTMT stmt) {
    SQLHDBC dbc;
    {
        std::lock_guard lock(mutex);
        auto found = statements.find(stmt);
        if (found == statements.end())
            return std::nullopt;
        dbc = found->second;
    }
    return SettingsOfConnection(dbc);
}

// Counts a commit of the connection; true when KvFailCommit makes it fail.
bool CommitRefused(SQLHDBC dbc) {
    std::lock_guard lock(mutex);
    auto found = connections.find(dbc);
    if (found == connections.end())
        return false;
    Settings& settings = found->second;
    ++settings.commits;
    return settings.failCommitFrom > 0 && settings.commits >= settings.failCommitFrom;
}

// Counts a statement of the statement handle's connection; true when
// KvLoseConnection makes the connection count as gone from it on.
bool ConnectionGoneFor(SQLHSTMT stmt) {
    std::lock_guard lock(mutex);
    auto statement = statements.find(stmt);
    if (statement == statements.end())
        return false;
    auto found = connections.find(statement->second);
    if (found == connections.end())
        return false;
    Settings& settings = found->second;
    ++settings.statementsRun;
    return settings.loseConnectionFrom > 0 && settings.statementsRun >= settings.loseConnectionFrom;
}

bool AutoCommitRefused(SQLHDBC dbc) {
    auto settings = SettingsOfConnection(dbc);
    return settings && settings->failAutoCommit;
}

bool Contains(const char* text, const char* part) {
    return strcasestr(text, part) != nullptr;
}

// The state another DBMS's driver gives for SQLite's general error, picked
// from SQLite's message; the ODBC 2 or 3 form follows the state given.
void MapState(const Settings& settings, SQLCHAR* state, const SQLCHAR* message) {
    if (!settings.states || !state || !message)
        return;
    const char* text = reinterpret_cast<const char*>(message);
    const char* given = reinterpret_cast<const char*>(state);
    bool odbc2 = std::strcmp(given, "S1000") == 0;
    if (!odbc2 && std::strcmp(given, "HY000") != 0)
        return;
    const char* mapped = nullptr;
    if (Contains(text, "already exists"))
        mapped = odbc2 ? "S0001" : "42S01";
    else if (Contains(text, "no such table"))
        mapped = odbc2 ? "S0002" : "42S02";
    else if (Contains(text, "unique") || Contains(text, "constraint failed"))
        mapped = "23000";
    else if (Contains(text, "invalid cursor") || Contains(text, "no row"))
        mapped = "24000";
    if (mapped)
        std::memcpy(state, mapped, 6);
}

void RecordGetData(const Settings& settings, SQLUSMALLINT column) {
    if (settings.getDataLog.empty())
        return;
    if (FILE* log = std::fopen(settings.getDataLog.c_str(), "a")) {
        std::fprintf(log, "%u\n", static_cast<unsigned>(column));
        std::fclose(log);
    }
}

void AdjustDisplaySize(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, SQLLEN* number) {
    if (field != SQL_COLUMN_DISPLAY_SIZE || !number || column == 0)
        return;
    auto settings = SettingsOfStatement(stmt);
    if (!settings || column > settings->displaySizes.size())
        return;
    if (const auto& size = settings->displaySizes[column - 1])
        *number = *size;
}

SQLRETURN ConnectWith(SQLHDBC dbc, const std::string& connectionString, SQLRETURN rc) {
    if (SQL_SUCCEEDED(rc)) {
        Settings settings = ReadSettings(connectionString);
        std::lock_guard lock(mutex);
        connections[dbc] = std::move(settings);
    }
    return rc;
}

void ForgetConnection(SQLHDBC dbc) {
    std::lock_guard lock(mutex);
    connections.erase(dbc);
}

void RememberStatement(SQLHDBC dbc, SQLHSTMT stmt) {
    std::lock_guard lock(mutex);
    statements[stmt] = dbc;
}

void ForgetStatement(SQLHSTMT stmt) {
    std::lock_guard lock(mutex);
    statements.erase(stmt);
}

std::string Text(const SQLCHAR* text, SQLINTEGER length) {
    if (!text)
        return "";
    if (length == SQL_NTS)
        return reinterpret_cast<const char*>(text);
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

} // namespace

extern "C" {

// Handles.

SQLRETURN SQL_API SQLAllocEnv(SQLHENV* env) {
    FORWARD(SQLAllocEnv, env);
}

SQLRETURN SQL_API SQLAllocConnect(SQLHENV env, SQLHDBC* dbc) {
    FORWARD(SQLAllocConnect, env, dbc);
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC dbc, SQLHSTMT* stmt) {
    auto real = REAL(SQLAllocStmt);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(dbc, stmt);
    if (SQL_SUCCEEDED(rc))
        RememberStatement(dbc, *stmt);
    return rc;
}

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    auto real = REAL(SQLAllocHandle);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(type, input, output);
    if (SQL_SUCCEEDED(rc) && type == SQL_HANDLE_STMT)
        RememberStatement(input, *output);
    return rc;
}

SQLRETURN SQL_API SQLFreeEnv(SQLHENV env) {
    FORWARD(SQLFreeEnv, env);
}

SQLRETURN SQL_API SQLFreeConnect(SQLHDBC dbc) {
    ForgetConnection(dbc);
    FORWARD(SQLFreeConnect, dbc);
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
    if (option == SQL_DROP)
        ForgetStatement(stmt);
    FORWARD(SQLFreeStmt, stmt, option);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    if (type == SQL_HANDLE_STMT)
        ForgetStatement(handle);
    if (type == SQL_HANDLE_DBC)
        ForgetConnection(handle);
    FORWARD(SQLFreeHandle, type, handle);
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value,
                                SQLINTEGER length) {
    FORWARD(SQLSetEnvAttr, env, attribute, value, length);
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value,
                                SQLINTEGER bufferLength, SQLINTEGER* length) {
    FORWARD(SQLGetEnvAttr, env, attribute, value, bufferLength, length);
}

// Connections.

SQLRETURN SQL_API SQLConnect(SQLHDBC dbc, SQLCHAR* server, SQLSMALLINT serverLength, SQLCHAR* user,
                             SQLSMALLINT userLength, SQLCHAR* password,
                             SQLSMALLINT passwordLength) {
    auto real = REAL(SQLConnect);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(dbc, server, serverLength, user, userLength, password, passwordLength);
    return ConnectWith(dbc, "DSN=" + Text(server, serverLength), rc);
}

SQLRETURN SQL_API SQLDriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLength,
                                   SQLCHAR* out, SQLSMALLINT outMax, SQLSMALLINT* outLength,
                                   SQLUSMALLINT completion) {
    auto real = REAL(SQLDriverConnect);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(dbc, window, in, inLength, out, outMax, outLength, completion);
    return ConnectWith(dbc, Text(in, inLength), rc);
}

SQLRETURN SQL_API SQLBrowseConnect(SQLHDBC dbc, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out,
                                   SQLSMALLINT outMax, SQLSMALLINT* outLength) {
    FORWARD(SQLBrowseConnect, dbc, in, inLength, out, outMax, outLength);
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC dbc) {
    FORWARD(SQLDisconnect, dbc);
}

SQLRETURN SQL_API SQLGetInfo(SQLHDBC dbc, SQLUSMALLINT type, SQLPOINTER value,
                             SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    auto real = REAL(SQLGetInfo);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(dbc, type, value, bufferLength, length);
    auto settings = SettingsOfConnection(dbc);
    if (!settings)
        return rc;
    if (type == SQL_DBMS_NAME && settings->dbmsName) {
        const std::string& name = *settings->dbmsName;
        if (length)
            *length = static_cast<SQLSMALLINT>(name.size());
        if (!value || bufferLength <= 0)
            return SQL_SUCCESS;
        size_t room = static_cast<size_t>(bufferLength) - 1;
        size_t copied = name.size() < room ? name.size() : room;
        std::memcpy(value, name.data(), copied);
        static_cast<char*>(value)[copied] = '\0';
        return copied < name.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
    if (type == SQL_ODBC_API_CONFORMANCE && settings->apiConformance) {
        if (value)
            *static_cast<SQLUSMALLINT*>(value) =
                static_cast<SQLUSMALLINT>(*settings->apiConformance);
        if (length)
            *length = sizeof(SQLUSMALLINT);
        return SQL_SUCCESS;
    }
    return rc;
}

SQLRETURN SQL_API SQLGetFunctions(SQLHDBC dbc, SQLUSMALLINT function, SQLUSMALLINT* supported) {
    FORWARD(SQLGetFunctions, dbc, function, supported);
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC dbc, SQLCHAR* in, SQLINTEGER inLength, SQLCHAR* out,
                               SQLINTEGER outMax, SQLINTEGER* outLength) {
    FORWARD(SQLNativeSql, dbc, in, inLength, out, outMax, outLength);
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER length) {
    if (attribute == SQL_ATTR_AUTOCOMMIT && AutoCommitRefused(dbc))
        return SQL_ERROR;
    FORWARD(SQLSetConnectAttr, dbc, attribute, value, length);
}

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                    SQLINTEGER bufferLength, SQLINTEGER* length) {
    FORWARD(SQLGetConnectAttr, dbc, attribute, value, bufferLength, length);
}

SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLULEN value) {
    if (option == SQL_AUTOCOMMIT && AutoCommitRefused(dbc))
        return SQL_ERROR;
    FORWARD(SQLSetConnectOption, dbc, option, value);
}

SQLRETURN SQL_API SQLGetConnectOption(SQLHDBC dbc, SQLUSMALLINT option, SQLPOINTER value) {
    FORWARD(SQLGetConnectOption, dbc, option, value);
}

SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion) {
    if (type == SQL_HANDLE_DBC && completion == SQL_COMMIT && CommitRefused(handle))
        return SQL_ERROR;
    FORWARD(SQLEndTran, type, handle, completion);
}

SQLRETURN SQL_API SQLTransact(SQLHENV env, SQLHDBC dbc, SQLUSMALLINT completion) {
    if (dbc != SQL_NULL_HDBC && completion == SQL_COMMIT && CommitRefused(dbc))
        return SQL_ERROR;
    FORWARD(SQLTransact, env, dbc, completion);
}

// Diagnostics.

SQLRETURN SQL_API SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* state,
                           SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT bufferLength,
                           SQLSMALLINT* length) {
    auto real = REAL(SQLError);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(env, dbc, stmt, state, native, message, bufferLength, length);
    if (SQL_SUCCEEDED(rc)) {
        auto settings = stmt ? SettingsOfStatement(stmt) : SettingsOfConnection(dbc);
        if (settings)
            MapState(*settings, state, message);
    }
    return rc;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                SQLCHAR* state, SQLINTEGER* native, SQLCHAR* message,
                                SQLSMALLINT bufferLength, SQLSMALLINT* length) {
    auto real = REAL(SQLGetDiagRec);
    if (!real)
        return SQL_ERROR;
    SQLCHAR text[1024] = {};
    SQLSMALLINT textLength = 0;
    // The message decides the state, so it is read whole even when the
    // caller asks for less of it.
    SQLRETURN rc = real(type, handle, record, state, native, text, sizeof text, &textLength);
    if (SQL_SUCCEEDED(rc)) {
        std::optional<Settings> settings;
        if (type == SQL_HANDLE_STMT)
            settings = SettingsOfStatement(handle);
        else if (type == SQL_HANDLE_DBC)
            settings = SettingsOfConnection(handle);
        if (settings)
            MapState(*settings, state, text);
    }
    if (length)
        *length = textLength;
    if (message && bufferLength > 0) {
        size_t room = static_cast<size_t>(bufferLength) - 1;
        size_t have = std::strlen(reinterpret_cast<char*>(text));
        size_t copied = have < room ? have : room;
        std::memcpy(message, text, copied);
        message[copied] = '\0';
        if (copied < have && rc == SQL_SUCCESS)
            rc = SQL_SUCCESS_WITH_INFO;
    }
    return rc;
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                  SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT bufferLength,
                                  SQLSMALLINT* length) {
    auto real = REAL(SQLGetDiagField);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(type, handle, record, field, info, bufferLength, length);
    if (SQL_SUCCEEDED(rc) && field == SQL_DIAG_SQLSTATE && info && bufferLength >= 6 &&
        record > 0) {
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT textLength = 0;
        auto diagRec = REAL(SQLGetDiagRec);
        if (diagRec && SQL_SUCCEEDED(diagRec(type, handle, record, state, &native, text,
                                             sizeof text, &textLength))) {
            std::optional<Settings> settings;
            if (type == SQL_HANDLE_STMT)
                settings = SettingsOfStatement(handle);
            else if (type == SQL_HANDLE_DBC)
                settings = SettingsOfConnection(handle);
            if (settings) {
                MapState(*settings, state, text);
                std::memcpy(info, state, 6);
            }
        }
    }
    return rc;
}

// Statements.

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
    if (ConnectionGoneFor(stmt)) {
        static SQLCHAR gone[] = "SELECT * FROM \"connection not open\"";
        FORWARD(SQLExecDirect, stmt, gone, SQL_NTS);
    }
    FORWARD(SQLExecDirect, stmt, text, length);
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
    FORWARD(SQLPrepare, stmt, text, length);
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt) {
    FORWARD(SQLExecute, stmt);
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER length) {
    FORWARD(SQLSetStmtAttr, stmt, attribute, value, length);
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER bufferLength, SQLINTEGER* length) {
    FORWARD(SQLGetStmtAttr, stmt, attribute, value, bufferLength, length);
}

SQLRETURN SQL_API SQLSetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLULEN value) {
    FORWARD(SQLSetStmtOption, stmt, option, value);
}

SQLRETURN SQL_API SQLGetStmtOption(SQLHSTMT stmt, SQLUSMALLINT option, SQLPOINTER value) {
    FORWARD(SQLGetStmtOption, stmt, option, value);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count) {
    FORWARD(SQLNumResultCols, stmt, count);
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name,
                                 SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                                 SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                                 SQLSMALLINT* nullable) {
    FORWARD(SQLDescribeCol, stmt, column, name, bufferLength, nameLength, type, size, digits,
            nullable);
}

SQLRETURN SQL_API SQLColAttributes(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field,
                                   SQLPOINTER text, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                   SQLLEN* number) {
    auto real = REAL(SQLColAttributes);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(stmt, column, field, text, bufferLength, length, number);
    if (SQL_SUCCEEDED(rc))
        AdjustDisplaySize(stmt, column, field, number);
    return rc;
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field,
                                  SQLPOINTER text, SQLSMALLINT bufferLength, SQLSMALLINT* length,
                                  SQLLEN* number) {
    auto real = REAL(SQLColAttribute);
    if (!real)
        return SQL_ERROR;
    SQLRETURN rc = real(stmt, column, field, text, bufferLength, length, number);
    if (SQL_SUCCEEDED(rc))
        AdjustDisplaySize(stmt, column, field, number);
    return rc;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt) {
    FORWARD(SQLFetch, stmt);
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT stmt, SQLSMALLINT orientation, SQLLEN offset) {
    FORWARD(SQLFetchScroll, stmt, orientation, offset);
}

SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT stmt, SQLUSMALLINT type, SQLLEN row, SQLULEN* count,
                                   SQLUSMALLINT* status) {
    FORWARD(SQLExtendedFetch, stmt, type, row, count, status);
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value,
                             SQLLEN bufferLength, SQLLEN* length) {
    if (auto settings = SettingsOfStatement(stmt)) {
        RecordGetData(*settings, column);
        if (settings->failGetDataColumn == column)
            return SQL_ERROR;
    }
    FORWARD(SQLGetData, stmt, column, type, value, bufferLength, length);
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value,
                             SQLLEN bufferLength, SQLLEN* length) {
    FORWARD(SQLBindCol, stmt, column, type, value, bufferLength, length);
}

SQLRETURN SQL_API SQLBindParameter(SQLHSTMT stmt, SQLUSMALLINT parameter, SQLSMALLINT ioType,
                                   SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size,
                                   SQLSMALLINT digits, SQLPOINTER value, SQLLEN bufferLength,
                                   SQLLEN* length) {
    FORWARD(SQLBindParameter, stmt, parameter, ioType, cType, sqlType, size, digits, value,
            bufferLength, length);
}

SQLRETURN SQL_API SQLNumParams(SQLHSTMT stmt, SQLSMALLINT* count) {
    FORWARD(SQLNumParams, stmt, count);
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT stmt, SQLLEN* count) {
    FORWARD(SQLRowCount, stmt, count);
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT stmt) {
    FORWARD(SQLMoreResults, stmt);
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT stmt) {
    FORWARD(SQLCloseCursor, stmt);
}

SQLRETURN SQL_API SQLCancel(SQLHSTMT stmt) {
    FORWARD(SQLCancel, stmt);
}

SQLRETURN SQL_API SQLParamData(SQLHSTMT stmt, SQLPOINTER* value) {
    FORWARD(SQLParamData, stmt, value);
}

SQLRETURN SQL_API SQLPutData(SQLHSTMT stmt, SQLPOINTER data, SQLLEN length) {
    FORWARD(SQLPutData, stmt, data, length);
}

SQLRETURN SQL_API SQLGetCursorName(SQLHSTMT stmt, SQLCHAR* name, SQLSMALLINT bufferLength,
                                   SQLSMALLINT* length) {
    FORWARD(SQLGetCursorName, stmt, name, bufferLength, length);
}

SQLRETURN SQL_API SQLSetCursorName(SQLHSTMT stmt, SQLCHAR* name, SQLSMALLINT length) {
    FORWARD(SQLSetCursorName, stmt, name, length);
}

// Catalog functions.

SQLRETURN SQL_API SQLTables(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                            SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                            SQLSMALLINT tableLength, SQLCHAR* type, SQLSMALLINT typeLength) {
    FORWARD(SQLTables, stmt, catalog, catalogLength, schema, schemaLength, table, tableLength, type,
            typeLength);
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                             SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                             SQLSMALLINT tableLength, SQLCHAR* column, SQLSMALLINT columnLength) {
    FORWARD(SQLColumns, stmt, catalog, catalogLength, schema, schemaLength, table, tableLength,
            column, columnLength);
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT stmt, SQLSMALLINT type) {
    FORWARD(SQLGetTypeInfo, stmt, type);
}

SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                 SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                 SQLSMALLINT tableLength) {
    FORWARD(SQLPrimaryKeys, stmt, catalog, catalogLength, schema, schemaLength, table, tableLength);
}

SQLRETURN SQL_API SQLStatistics(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                SQLSMALLINT tableLength, SQLUSMALLINT unique,
                                SQLUSMALLINT reserved) {
    FORWARD(SQLStatistics, stmt, catalog, catalogLength, schema, schemaLength, table, tableLength,
            unique, reserved);
}

SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT stmt, SQLUSMALLINT identifier, SQLCHAR* catalog,
                                    SQLSMALLINT catalogLength, SQLCHAR* schema,
                                    SQLSMALLINT schemaLength, SQLCHAR* table,
                                    SQLSMALLINT tableLength, SQLUSMALLINT scope,
                                    SQLUSMALLINT nullable) {
    FORWARD(SQLSpecialColumns, stmt, identifier, catalog, catalogLength, schema, schemaLength,
            table, tableLength, scope, nullable);
}

SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT stmt, SQLCHAR* pkCatalog, SQLSMALLINT pkCatalogLength,
                                 SQLCHAR* pkSchema, SQLSMALLINT pkSchemaLength, SQLCHAR* pkTable,
                                 SQLSMALLINT pkTableLength, SQLCHAR* fkCatalog,
                                 SQLSMALLINT fkCatalogLength, SQLCHAR* fkSchema,
                                 SQLSMALLINT fkSchemaLength, SQLCHAR* fkTable,
                                 SQLSMALLINT fkTableLength) {
    FORWARD(SQLForeignKeys, stmt, pkCatalog, pkCatalogLength, pkSchema, pkSchemaLength, pkTable,
            pkTableLength, fkCatalog, fkCatalogLength, fkSchema, fkSchemaLength, fkTable,
            fkTableLength);
}

SQLRETURN SQL_API SQLProcedures(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* procedure,
                                SQLSMALLINT procedureLength) {
    FORWARD(SQLProcedures, stmt, catalog, catalogLength, schema, schemaLength, procedure,
            procedureLength);
}

SQLRETURN SQL_API SQLProcedureColumns(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                      SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* procedure,
                                      SQLSMALLINT procedureLength, SQLCHAR* column,
                                      SQLSMALLINT columnLength) {
    FORWARD(SQLProcedureColumns, stmt, catalog, catalogLength, schema, schemaLength, procedure,
            procedureLength, column, columnLength);
}

SQLRETURN SQL_API SQLColumnPrivileges(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                      SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                      SQLSMALLINT tableLength, SQLCHAR* column,
                                      SQLSMALLINT columnLength) {
    FORWARD(SQLColumnPrivileges, stmt, catalog, catalogLength, schema, schemaLength, table,
            tableLength, column, columnLength);
}

SQLRETURN SQL_API SQLTablePrivileges(SQLHSTMT stmt, SQLCHAR* catalog, SQLSMALLINT catalogLength,
                                     SQLCHAR* schema, SQLSMALLINT schemaLength, SQLCHAR* table,
                                     SQLSMALLINT tableLength) {
    FORWARD(SQLTablePrivileges, stmt, catalog, catalogLength, schema, schemaLength, table,
            tableLength);
}

// Older and rarer statement calls.

SQLRETURN SQL_API SQLBindParam(SQLHSTMT stmt, SQLUSMALLINT parameter, SQLSMALLINT valueType,
                               SQLSMALLINT parameterType, SQLULEN size, SQLSMALLINT scale,
                               SQLPOINTER value, SQLLEN* length) {
    FORWARD(SQLBindParam, stmt, parameter, valueType, parameterType, size, scale, value, length);
}

SQLRETURN SQL_API SQLSetParam(SQLHSTMT stmt, SQLUSMALLINT parameter, SQLSMALLINT valueType,
                              SQLSMALLINT parameterType, SQLULEN size, SQLSMALLINT scale,
                              SQLPOINTER value, SQLLEN* length) {
    FORWARD(SQLSetParam, stmt, parameter, valueType, parameterType, size, scale, value, length);
}

SQLRETURN SQL_API SQLParamOptions(SQLHSTMT stmt, SQLULEN rows, SQLULEN* row) {
    FORWARD(SQLParamOptions, stmt, rows, row);
}

SQLRETURN SQL_API SQLSetScrollOptions(SQLHSTMT stmt, SQLUSMALLINT concurrency, SQLLEN keyset,
                                      SQLUSMALLINT rowset) {
    FORWARD(SQLSetScrollOptions, stmt, concurrency, keyset, rowset);
}

SQLRETURN SQL_API SQLSetPos(SQLHSTMT stmt, SQLSETPOSIROW row, SQLUSMALLINT option,
                            SQLUSMALLINT lock) {
    FORWARD(SQLSetPos, stmt, row, option, lock);
}

SQLRETURN SQL_API SQLBulkOperations(SQLHSTMT stmt, SQLSMALLINT operation) {
    FORWARD(SQLBulkOperations, stmt, operation);
}

SQLRETURN SQL_API SQLDescribeParam(SQLHSTMT stmt, SQLUSMALLINT parameter, SQLSMALLINT* type,
                                   SQLULEN* size, SQLSMALLINT* scale, SQLSMALLINT* nullable) {
    FORWARD(SQLDescribeParam, stmt, parameter, type, size, scale, nullable);
}

// Descriptors.

SQLRETURN SQL_API SQLGetDescField(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field,
                                  SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* length) {
    FORWARD(SQLGetDescField, desc, record, field, value, bufferLength, length);
}

SQLRETURN SQL_API SQLSetDescField(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT field,
                                  SQLPOINTER value, SQLINTEGER length) {
    FORWARD(SQLSetDescField, desc, record, field, value, length);
}

SQLRETURN SQL_API SQLGetDescRec(SQLHDESC desc, SQLSMALLINT record, SQLCHAR* name,
                                SQLSMALLINT bufferLength, SQLSMALLINT* nameLength,
                                SQLSMALLINT* type, SQLSMALLINT* subType, SQLLEN* length,
                                SQLSMALLINT* precision, SQLSMALLINT* scale, SQLSMALLINT* nullable) {
    FORWARD(SQLGetDescRec, desc, record, name, bufferLength, nameLength, type, subType, length,
            precision, scale, nullable);
}

SQLRETURN SQL_API SQLSetDescRec(SQLHDESC desc, SQLSMALLINT record, SQLSMALLINT type,
                                SQLSMALLINT subType, SQLLEN length, SQLSMALLINT precision,
                                SQLSMALLINT scale, SQLPOINTER data, SQLLEN* stringLength,
                                SQLLEN* indicator) {
    FORWARD(SQLSetDescRec, desc, record, type, subType, length, precision, scale, data,
            stringLength, indicator);
}

SQLRETURN SQL_API SQLCopyDesc(SQLHDESC source, SQLHDESC target) {
    FORWARD(SQLCopyDesc, source, target);
}

} // extern "C"
