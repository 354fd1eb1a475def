// ODBC configuration of the tests: a private odbcinst.ini (in a fresh
// temporary folder made once per process, since the driver manager reads
// ODBCSYSINI only once) and an odbc.ini of each OdbcConfig in a fresh folder
// of its own (ODBCSYSINI and ODBCINI point there while an OdbcConfig lives), data sources on
// SQLite, on the MariaDB server of the "mariadb" CTest fixture and on the test driver, SQL run
// directly on such a database to set up and read back, and a gtest fixture that runs a test on
// every backend.
//
// Drivers registered in odbcinst.ini:
//   KvSQLite      the SQLite driver (libsqlite3odbc.so)
//   KvMariaDB     MariaDB Connector/ODBC (libmaodbc.so)
//   KvTestDriver  the test driver (dbadmin/tests/odbc_test_driver), which
//                 forwards to the SQLite driver and poses as another DBMS.
//
// Keywords of a test-driver data source (odbc.ini or the connection string):
//   Database=FILE           the SQLite database file
//   KvDbmsName=TEXT         SQL_DBMS_NAME to report ("Oracle", "ACCESS", ...)
//   KvStates=1              the SQLSTATEs that driver gives where SQLite says
//                           "S1000": "S0001" table exists, "S0002" table
//                           missing, "23000" duplicate key, "24000" invalid
//                           cursor state (42S01/42S02 to ODBC 3 callers);
//                           a read after the last row is refused with
//                           "24000" by the driver manager itself
//   KvGetDataLog=FILE       appends the column number of every SQLGetData
//                           call to FILE, one number a line
//   KvApiConformance=N      SQL_ODBC_API_CONFORMANCE to report
//   KvDisplaySizes=a,b,...  SQL_COLUMN_DISPLAY_SIZE of columns 1, 2, ...
//                           (an empty item keeps the driver's value)
//   KvFailGetData=N         SQLGetData of column N fails
//   KvFailCommit=N          the N-th commit of a connection and every later
//                           one fails, committing nothing
//   KvFailAutoCommit=1      switching auto-commit fails
//   KvLoseConnection=N      the N-th statement of a connection and every
//                           later one fail as on a connection gone away
// TestDriverOptions below writes them.
//
// dbadmin connects a bare DSN name as "DSN=name" and passes any text with
// "=" unchanged. The tests' own connections (RunSql) take a whole connection
// string: unixODBC does not take a bare DSN name as one (it answers IM002),
// so give a DSN there as ConnectionString(dsn), that is "DSN=name".
//
// The driver manager keeps, for about 20 seconds and beyond the reach of any
// call, which driver a DSN name names, and that a DSN name was not found.
// Within one test process therefore: give a DSN name one driver only
// (AddDataSource fails the test otherwise), and never ask for a DSN before
// adding it. What the drivers read from a DSN (Database, KvDbmsName, ...) is
// read afresh. A whole connection string ("DRIVER={KvSQLite};Database=...")
// has neither limit.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <kvtest/temp_dir.h>

namespace kvtest {

enum class Backend { Sqlite, MariaDb };

// "Sqlite" or "MariaDb"; also the gtest parameter name.
const char* BackendName(Backend backend);
// How gtest prints a Backend parameter.
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << BackendName(backend);
}

// Whether this build runs MariaDB cases (CMake option KV_MARIADB_TESTS).
bool MariaDbTestsEnabled();

// How to reach the server of the "mariadb" fixture, read from
// <build>/test-services/mariadb.env.
struct MariaDbServer {
    std::string host;
    std::string port;
    std::string socket;
    std::string user;
    std::string password;
    std::string pid;  // the server's process, for a test that stops it
    std::string base; // the server's folder, which its command line names
};
// false with the reason when the fixture's file is missing or incomplete.
bool ReadMariaDbServer(MariaDbServer* server, std::string* why);
// The same from the mariadb.env that a fixture of its own wrote into
// servicesDir (a folder below <build>/test-services).
bool ReadMariaDbServerFrom(const std::string& servicesDir, MariaDbServer* server, std::string* why);

struct TestDriverOptions {
    std::string dbmsName;        // KvDbmsName; empty keeps SQLite's name
    bool dbmsStates = false;     // KvStates
    std::string getDataLog;      // KvGetDataLog; empty for no record
    std::string apiConformance;  // KvApiConformance; empty keeps SQLite's
    std::string displaySizes;    // KvDisplaySizes; empty keeps SQLite's
    std::string failGetData;     // KvFailGetData: a column whose reads fail
    int failCommitFrom = 0;      // KvFailCommit: the first commit that fails
    bool failAutoCommit = false; // KvFailAutoCommit: switching auto-commit fails
    int loseConnectionFrom = 0;  // KvLoseConnection: the first statement that fails
};

// One row of a result; a NULL value is nullopt.
using SqlRow = std::vector<std::optional<std::string>>;

struct SqlResult {
    bool ok = false;
    std::string error;    // the driver's message on failure
    std::string sqlState; // its SQLSTATE on failure
    std::vector<std::string> columns;
    std::vector<SqlRow> rows;
};

// Runs one SQL text on a connection string of its own (opened and closed for
// this call, in auto-commit mode, ODBC 3 calls), independent of dbadmin.
SqlResult RunSql(const std::string& connectionString, const std::string& sql);

class OdbcConfig {
  public:
    // Writes an empty odbc.ini into a fresh folder and points ODBCINI at it,
    // and ODBCSYSINI at the process's folder with odbcinst.ini; the destructor restores both
    // variables and drops the MariaDB databases it created.
    OdbcConfig();
    ~OdbcConfig();
    OdbcConfig(const OdbcConfig&) = delete;
    OdbcConfig& operator=(const OdbcConfig&) = delete;

    // The folder of odbc.ini; also holds the SQLite database files.
    const std::string& Dir() const { return dir_.Path(); }
    // Values of ODBCSYSINI and ODBCINI, for a child process.
    const std::string& OdbcSysIni() const;
    std::string OdbcIni() const { return dir_ / "odbc.ini"; }
    // "ODBCSYSINI=..." and "ODBCINI=...".
    std::vector<std::string> EnvironmentEntries() const;

    // Appends the section [name] with Driver=driver and the keys to odbc.ini.
    void AddDataSource(const std::string& name, const std::string& driver,
                       const std::vector<std::pair<std::string, std::string>>& keys);

    // A SQLite data source on a fresh database file <Dir>/<name>.db; returns
    // the DSN (name).
    std::string AddSqliteSource(const std::string& name = "kvtest_sqlite");
    // A MariaDB data source on a fresh database created for this object (and
    // dropped by its destructor). Returns the DSN, or "" after adding a gtest
    // failure when the server cannot be reached.
    std::string AddMariaDbSource(const std::string& name = "kvtest_mariadb");
    // The same on another server than the "mariadb" fixture's.
    std::string AddMariaDbSource(const std::string& name, const MariaDbServer& server);
    // A test-driver data source on a fresh SQLite database <Dir>/<name>.db.
    std::string AddTestDriverSource(const std::string& name, const TestDriverOptions& options);
    // AddSqliteSource or AddMariaDbSource.
    std::string AddSource(Backend backend, const std::string& name);

    // The whole connection string of a data source added here, for RunSql
    // ("DSN=name").
    static std::string ConnectionString(const std::string& dsn) { return "DSN=" + dsn; }
    // The database file of a SQLite or test-driver data source added here.
    std::string DatabaseFile(const std::string& name) const { return dir_ / (name + ".db"); }

  private:
    TempDir dir_{"kvodbc"};
    std::optional<std::string> oldSysIni_;
    std::optional<std::string> oldIni_;
    std::vector<std::string> mariaDbDatabases_;
    std::string mariaDbServerString_;
};

// A test run once per backend: SetUp skips MariaDB when the build leaves it
// out, and adds the backend's data source as dsn_ ("kvtest_<backend>");
// connection_ is its connection string ("DSN=kvtest_<backend>").
// Instantiate with KV_INSTANTIATE_BACKENDS(SuiteName).
class BackendTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override;
    Backend backend() const { return GetParam(); }
    // Runs SQL on dsn_ and adds a gtest failure when it fails.
    SqlResult Sql(const std::string& sql);

    OdbcConfig config_;
    std::string dsn_;
    std::string connection_;
};

std::string BackendParamName(const ::testing::TestParamInfo<Backend>& info);

#define KV_INSTANTIATE_BACKENDS(suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Backends, suite, ::testing::Values(::kvtest::Backend::Sqlite, ::kvtest::Backend::MariaDb), \
        ::kvtest::BackendParamName)

} // namespace kvtest
