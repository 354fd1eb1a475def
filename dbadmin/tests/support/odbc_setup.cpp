// Private ODBC configuration, data sources and direct SQL of the tests; see
// odbc_setup.h for the drivers and keywords.
#include "support/odbc_setup.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include <unistd.h>

#include <kvwin/odbc.h>

#include <odbcinst.h>

#ifndef KV_ODBC_TEST_DRIVER
#define KV_ODBC_TEST_DRIVER ""
#endif
#ifndef KV_MARIADB_TESTS
#define KV_MARIADB_TESTS 1
#endif

namespace kvtest {
namespace {

constexpr const char* kSqliteDriverPath = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
constexpr const char* kMariaDbDriverPath = "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so";

std::optional<std::string> GetEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

void RestoreEnv(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// A fresh name for each database, unique across processes and within one.
std::string UniqueDatabaseName() {
    static std::atomic<int> counter{0};
    return "kvtest_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// Owns the handles of one RunSql call.
class DirectConnection {
  public:
    ~DirectConnection() {
        if (stmt_)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        if (connected_)
            SQLDisconnect(dbc_);
        if (dbc_)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        if (env_)
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    bool Open(const std::string& connectionString, SqlResult* result) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
            env_ = SQL_NULL_HENV;
            result->error = "SQLAllocHandle(ENV) failed";
            return false;
        }
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
            dbc_ = SQL_NULL_HDBC;
            return Fail(SQL_HANDLE_ENV, env_, result);
        }
        SQLCHAR out[1024];
        SQLSMALLINT outLength = 0;
        SQLRETURN rc = SQLDriverConnect(
            dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
            static_cast<SQLSMALLINT>(connectionString.size()), out, sizeof out, &outLength,
            SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc))
            return Fail(SQL_HANDLE_DBC, dbc_, result);
        connected_ = true;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_))) {
            stmt_ = SQL_NULL_HSTMT;
            return Fail(SQL_HANDLE_DBC, dbc_, result);
        }
        return true;
    }

    bool Run(const std::string& sql, SqlResult* result) {
        SQLRETURN rc =
            SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                          static_cast<SQLINTEGER>(sql.size()));
        if (rc == SQL_NO_DATA) // a searched UPDATE or DELETE that hit no row
            return true;
        if (!SQL_SUCCEEDED(rc))
            return Fail(SQL_HANDLE_STMT, stmt_, result);
        SQLSMALLINT columnCount = 0;
        SQLNumResultCols(stmt_, &columnCount);
        for (SQLSMALLINT n = 1; n <= columnCount; ++n) {
            SQLCHAR name[256] = {};
            SQLSMALLINT nameLength = 0;
            SQLDescribeCol(stmt_, n, name, sizeof name, &nameLength, nullptr, nullptr, nullptr,
                           nullptr);
            result->columns.emplace_back(reinterpret_cast<char*>(name));
        }
        while (columnCount > 0) {
            rc = SQLFetch(stmt_);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                return Fail(SQL_HANDLE_STMT, stmt_, result);
            SqlRow row;
            for (SQLSMALLINT n = 1; n <= columnCount; ++n) {
                std::optional<std::string> value;
                if (!ReadValue(n, &value, result))
                    return false;
                row.push_back(std::move(value));
            }
            result->rows.push_back(std::move(row));
        }
        return true;
    }

  private:
    // Reads a whole value in pieces, however long it is.
    bool ReadValue(SQLUSMALLINT column, std::optional<std::string>* value, SqlResult* result) {
        std::string text;
        char buffer[4096];
        for (;;) {
            SQLLEN length = 0;
            SQLRETURN rc = SQLGetData(stmt_, column, SQL_C_CHAR, buffer, sizeof buffer, &length);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                return Fail(SQL_HANDLE_STMT, stmt_, result);
            if (length == SQL_NULL_DATA) {
                *value = std::nullopt;
                return true;
            }
            bool more = rc == SQL_SUCCESS_WITH_INFO &&
                        (length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof buffer));
            text += more ? std::string(buffer, sizeof buffer - 1) : std::string(buffer);
            if (!more)
                break;
        }
        *value = std::move(text);
        return true;
    }

    static bool Fail(SQLSMALLINT type, SQLHANDLE handle, SqlResult* result) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[1024] = {};
        SQLSMALLINT length = 0;
        SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
        result->sqlState = reinterpret_cast<char*>(state);
        result->error = reinterpret_cast<char*>(message);
        if (result->error.empty())
            result->error = "ODBC call failed without a diagnostic";
        return false;
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    bool connected_ = false;
};

std::map<std::string, std::string> ReadEnvFile(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        auto equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// The driver manager keeps what it read from odbc.ini for 20 seconds, by
// file, section and key name, whatever ODBCINI says now; any write through
// its installer API empties that cache. A scratch file takes the write.
void ResetIniCache(const std::string& dir) {
    const std::string scratch = dir + "/cache-reset.ini";
    SQLWritePrivateProfileString("reset", "written", "1", scratch.c_str());
}

// The driver manager reads ODBCSYSINI once per process and keeps the path,
// so odbcinst.ini lives in one folder for the whole process; each OdbcConfig
// has its own odbc.ini through ODBCINI, which is read afresh.
const std::string& SystemIniDir() {
    static const TempDir dir("kvodbcsys");
    static const bool written = [] {
        auto section = [](const std::string& name, const std::string& description,
                          const std::string& library) {
            return "[" + name + "]\nDescription=" + description + "\nDriver=" + library + "\n";
        };
        std::string drivers = section("KvSQLite", "SQLite 3", kSqliteDriverPath) + "\n" +
                              section("KvMariaDB", "MariaDB Connector/ODBC", kMariaDbDriverPath);
        if (*KV_ODBC_TEST_DRIVER)
            drivers += "\n" + section("KvTestDriver", "SQLite posing as another DBMS",
                                      KV_ODBC_TEST_DRIVER);
        WriteFile(dir / "odbcinst.ini", drivers);
        WriteFile(dir / "odbc.ini", "");
        return true;
    }();
    (void)written;
    return dir.Path();
}

} // namespace

const char* BackendName(Backend backend) {
    return backend == Backend::Sqlite ? "Sqlite" : "MariaDb";
}

bool MariaDbTestsEnabled() {
    return KV_MARIADB_TESTS != 0;
}

bool ReadMariaDbServer(MariaDbServer* server, std::string* why) {
    return ReadMariaDbServerFrom(std::string(KV_BINARY_DIR) + "/test-services", server, why);
}

bool ReadMariaDbServerFrom(const std::string& servicesDir, MariaDbServer* server,
                           std::string* why) {
    const std::string path = servicesDir + "/mariadb.env";
    auto values = ReadEnvFile(path);
    server->host = values["MARIADB_HOST"];
    server->port = values["MARIADB_PORT"];
    server->socket = values["MARIADB_SOCKET"];
    server->user = values["MARIADB_USER"];
    server->password = values["MARIADB_PASSWORD"];
    server->pid = values["MARIADB_PID"];
    server->base = values["MARIADB_BASE"];
    if (server->host.empty() || server->port.empty() || server->user.empty()) {
        *why = "the MariaDB fixture is not running (no " + path +
               "); run the tests through ctest, or dbadmin/tests/fixtures/mariadb_start.sh " +
               servicesDir;
        return false;
    }
    return true;
}

SqlResult RunSql(const std::string& connectionString, const std::string& sql) {
    SqlResult result;
    DirectConnection connection;
    if (!connection.Open(connectionString, &result))
        return result;
    result.ok = connection.Run(sql, &result);
    return result;
}

OdbcConfig::OdbcConfig() : oldSysIni_(GetEnv("ODBCSYSINI")), oldIni_(GetEnv("ODBCINI")) {
    WriteFile(dir_ / "odbc.ini", "");
    setenv("ODBCSYSINI", SystemIniDir().c_str(), 1);
    setenv("ODBCINI", OdbcIni().c_str(), 1);
    ResetIniCache(dir_.Path());
}

OdbcConfig::~OdbcConfig() {
    for (const auto& database : mariaDbDatabases_)
        RunSql(mariaDbServerString_, "DROP DATABASE IF EXISTS " + database);
    RestoreEnv("ODBCSYSINI", oldSysIni_);
    RestoreEnv("ODBCINI", oldIni_);
    ResetIniCache(dir_.Path());
}

const std::string& OdbcConfig::OdbcSysIni() const {
    return SystemIniDir();
}

std::vector<std::string> OdbcConfig::EnvironmentEntries() const {
    return {"ODBCSYSINI=" + OdbcSysIni(), "ODBCINI=" + OdbcIni()};
}

void OdbcConfig::AddDataSource(const std::string& name, const std::string& driver,
                               const std::vector<std::pair<std::string, std::string>>& keys) {
    // The driver manager would go on loading the first driver of the name.
    static std::map<std::string, std::string> driverOfName;
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [entry, added] = driverOfName.emplace(key, driver);
    if (!added && entry->second != driver)
        ADD_FAILURE() << "DSN " << name << " was given driver " << entry->second
                      << " earlier in this process; the driver manager still uses that one. "
                         "Use another name for "
                      << driver << ".";
    std::string section = "\n[" + name + "]\nDriver=" + driver + "\n";
    for (const auto& [key, value] : keys)
        section += key + "=" + value + "\n";
    std::ofstream out(OdbcIni(), std::ios::app);
    out << section;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + OdbcIni());
    ResetIniCache(dir_.Path());
}

std::string OdbcConfig::AddSqliteSource(const std::string& name) {
    std::remove(DatabaseFile(name).c_str());
    // Timeout: the tests' own connections and dbadmin's may meet on one file.
    AddDataSource(name, "KvSQLite", {{"Database", DatabaseFile(name)}, {"Timeout", "10000"}});
    return name;
}

std::string OdbcConfig::AddMariaDbSource(const std::string& name) {
    MariaDbServer server;
    std::string why;
    if (!ReadMariaDbServer(&server, &why)) {
        ADD_FAILURE() << why;
        return "";
    }
    return AddMariaDbSource(name, server);
}

std::string OdbcConfig::AddMariaDbSource(const std::string& name, const MariaDbServer& server) {
    mariaDbServerString_ = "DRIVER={KvMariaDB};SERVER=" + server.host + ";PORT=" + server.port +
                           ";UID=" + server.user + ";PWD=" + server.password;
    const std::string database = UniqueDatabaseName();
    SqlResult created = RunSql(mariaDbServerString_, "CREATE DATABASE " + database);
    if (!created.ok) {
        ADD_FAILURE() << "cannot create MariaDB database " << database << ": " << created.error;
        return "";
    }
    mariaDbDatabases_.push_back(database);
    AddDataSource(name, "KvMariaDB",
                  {{"SERVER", server.host},
                   {"PORT", server.port},
                   {"DATABASE", database},
                   {"UID", server.user},
                   {"PWD", server.password}});
    return name;
}

std::string OdbcConfig::AddTestDriverSource(const std::string& name,
                                            const TestDriverOptions& options) {
    if (!*KV_ODBC_TEST_DRIVER)
        throw std::runtime_error("the test driver is not built into this test");
    std::remove(DatabaseFile(name).c_str());
    std::vector<std::pair<std::string, std::string>> keys = {{"Database", DatabaseFile(name)},
                                                             {"Timeout", "10000"}};
    if (!options.dbmsName.empty())
        keys.emplace_back("KvDbmsName", options.dbmsName);
    if (options.dbmsStates)
        keys.emplace_back("KvStates", "1");
    if (!options.getDataLog.empty())
        keys.emplace_back("KvGetDataLog", options.getDataLog);
    if (!options.apiConformance.empty())
        keys.emplace_back("KvApiConformance", options.apiConformance);
    if (!options.displaySizes.empty())
        keys.emplace_back("KvDisplaySizes", options.displaySizes);
    if (!options.failGetData.empty())
        keys.emplace_back("KvFailGetData", options.failGetData);
    if (options.failCommitFrom > 0)
        keys.emplace_back("KvFailCommit", std::to_string(options.failCommitFrom));
    if (options.failAutoCommit)
        keys.emplace_back("KvFailAutoCommit", "1");
    if (options.loseConnectionFrom > 0)
        keys.emplace_back("KvLoseConnection", std::to_string(options.loseConnectionFrom));
    AddDataSource(name, "KvTestDriver", keys);
    return name;
}

std::string OdbcConfig::AddSource(Backend backend, const std::string& name) {
    return backend == Backend::Sqlite ? AddSqliteSource(name) : AddMariaDbSource(name);
}

void BackendTest::SetUp() {
    if (backend() == Backend::MariaDb && !MariaDbTestsEnabled())
        GTEST_SKIP() << "MariaDB tests are switched off (KV_MARIADB_TESTS=OFF)";
    dsn_ = config_.AddSource(backend(), std::string("kvtest_") + BackendName(backend()));
    ASSERT_FALSE(dsn_.empty());
    connection_ = OdbcConfig::ConnectionString(dsn_);
}

SqlResult BackendTest::Sql(const std::string& sql) {
    SqlResult result = RunSql(OdbcConfig::ConnectionString(dsn_), sql);
    EXPECT_TRUE(result.ok) << sql << ": " << result.sqlState << " " << result.error;
    return result;
}

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info) {
    return BackendName(info.param);
}

} // namespace kvtest
