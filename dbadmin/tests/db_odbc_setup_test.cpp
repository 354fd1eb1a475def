// The test support that every database test stands on: the private ODBC
// configuration, direct SQL on each backend, and the test driver seen through
// the real driver manager with ODBC 2 calls, as dbadmin makes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/odbc_setup.h"
#include <kvtest/temp_dir.h>
#include <kvwin/odbc.h>

namespace {

using kvtest::Backend;
using kvtest::BackendTest;
using kvtest::OdbcConfig;
using kvtest::RunSql;
using kvtest::TestDriverOptions;

class OdbcSetupTest : public BackendTest {};

TEST_P(OdbcSetupTest, RunsSqlAndReadsRowsBack) {
    Sql("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    Sql("INSERT INTO t VALUES (1, 'one')");
    Sql("INSERT INTO t VALUES (2, NULL)");
    auto result = Sql("SELECT id, name FROM t ORDER BY id");
    ASSERT_EQ(result.rows.size(), 2u);
    ASSERT_EQ(result.columns.size(), 2u);
    EXPECT_EQ(result.rows[0][0], "1");
    EXPECT_EQ(result.rows[0][1], "one");
    EXPECT_EQ(result.rows[1][1], std::nullopt);
}

TEST_P(OdbcSetupTest, ReportsFailureWithState) {
    auto result = RunSql(OdbcConfig::ConnectionString(dsn_), "SELECT * FROM missing_table");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_EQ(result.sqlState.size(), 5u);
}

TEST_P(OdbcSetupTest, EachConfigGetsAFreshDatabase) {
    Sql("CREATE TABLE left_over (id INTEGER)");
    OdbcConfig other;
    std::string dsn =
        other.AddSource(backend(), std::string("kvtest_other_") + kvtest::BackendName(backend()));
    ASSERT_FALSE(dsn.empty());
    auto result = RunSql(OdbcConfig::ConnectionString(dsn), "SELECT * FROM left_over");
    EXPECT_FALSE(result.ok);
}

KV_INSTANTIATE_BACKENDS(OdbcSetupTest);

TEST(OdbcConfigTest, PointsTheDriverManagerAtItsFilesAndRestores) {
    setenv("ODBCSYSINI", "/nonexistent-before", 1);
    {
        OdbcConfig config;
        EXPECT_EQ(std::string(std::getenv("ODBCSYSINI")), config.OdbcSysIni());
        EXPECT_EQ(std::string(std::getenv("ODBCINI")), config.OdbcIni());
        EXPECT_TRUE(kvtest::FileExists(config.OdbcSysIni() + "/odbcinst.ini"));
        EXPECT_TRUE(kvtest::FileExists(config.OdbcIni()));
        auto entries = config.EnvironmentEntries();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0], "ODBCSYSINI=" + config.OdbcSysIni());
    }
    EXPECT_EQ(std::string(std::getenv("ODBCSYSINI")), "/nonexistent-before");
    unsetenv("ODBCSYSINI");
}

TEST(OdbcConfigTest, WholeConnectionStringWorksWithoutDsn) {
    OdbcConfig config;
    std::string file = config.Dir() + "/direct.db";
    std::string connection = "DRIVER={KvSQLite};Database=" + file;
    ASSERT_TRUE(RunSql(connection, "CREATE TABLE t (a INTEGER)").ok);
    EXPECT_TRUE(kvtest::FileExists(file));
}

// ODBC 2 handles as dbadmin allocates them, freed on every path.
class Odbc2Connection {
  public:
    explicit Odbc2Connection(const std::string& connectionString) {
        SQLAllocEnv(&env_);
        SQLAllocConnect(env_, &dbc_);
        SQLCHAR out[256];
        SQLSMALLINT outLength = 0;
        rc_ = SQLDriverConnect(
            dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())),
            static_cast<SQLSMALLINT>(connectionString.size()), out, sizeof out, &outLength,
            SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(rc_))
            SQLAllocStmt(dbc_, &stmt_);
    }
    ~Odbc2Connection() {
        if (stmt_)
            SQLFreeStmt(stmt_, SQL_DROP);
        if (SQL_SUCCEEDED(rc_))
            SQLDisconnect(dbc_);
        SQLFreeConnect(dbc_);
        SQLFreeEnv(env_);
    }
    bool Connected() const { return SQL_SUCCEEDED(rc_); }
    SQLHDBC Dbc() const { return dbc_; }
    SQLHSTMT Stmt() const { return stmt_; }

    std::string Info(SQLUSMALLINT type) {
        char text[80] = {};
        SQLGetInfo(dbc_, type, text, 79, nullptr);
        return text;
    }
    SQLRETURN Exec(const char* sql) {
        SQLFreeStmt(stmt_, SQL_CLOSE);
        return SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
    }
    std::string State() {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[512] = {};
        SQLSMALLINT length = 0;
        SQLError(env_, dbc_, stmt_, state, &native, message, 511, &length);
        return reinterpret_cast<char*>(state);
    }

  private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
    SQLRETURN rc_ = SQL_ERROR;
};

TEST(TestDriverTest, PosesAsTheNamedDbms) {
    OdbcConfig config;
    struct Row {
        const char* dbmsName;
    } rows[] = {{"Microsoft SQL Server"}, {"Oracle"}, {"Sybase SQL Server"}, {"ACCESS"}};
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dbmsName);
        TestDriverOptions options;
        options.dbmsName = row.dbmsName;
        std::string dsn = config.AddTestDriverSource("kv_pose" + std::to_string(++n), options);
        Odbc2Connection connection("DSN=" + dsn);
        ASSERT_TRUE(connection.Connected());
        EXPECT_EQ(connection.Info(SQL_DBMS_NAME), row.dbmsName);
        // Everything else is SQLite's.
        EXPECT_EQ(connection.Exec("CREATE TABLE t (a INTEGER)"), SQL_SUCCESS);
    }
}

TEST(TestDriverTest, KeywordsInTheConnectionStringWinOverTheDsn) {
    OdbcConfig config;
    TestDriverOptions options;
    options.dbmsName = "Oracle";
    std::string dsn = config.AddTestDriverSource("kv_override", options);
    Odbc2Connection connection("DSN=" + dsn + ";KvDbmsName={Sybase SQL Server}");
    ASSERT_TRUE(connection.Connected());
    EXPECT_EQ(connection.Info(SQL_DBMS_NAME), "Sybase SQL Server");
}

TEST(TestDriverTest, WithoutANameItStaysSqlite) {
    OdbcConfig config;
    std::string dsn = config.AddTestDriverSource("kv_plain", {});
    Odbc2Connection connection("DSN=" + dsn);
    ASSERT_TRUE(connection.Connected());
    EXPECT_EQ(connection.Info(SQL_DBMS_NAME), "SQLite");
}

TEST(TestDriverTest, GivesTheStatesOfOtherDbmsDrivers) {
    OdbcConfig config;
    TestDriverOptions mapped;
    mapped.dbmsName = "Microsoft SQL Server";
    mapped.dbmsStates = true;
    std::string withStates = config.AddTestDriverSource("kv_states", mapped);
    std::string without = config.AddTestDriverSource("kv_nostates", {});
    struct Row {
        const char* name;
        const char* sql;
        const char* mappedState;
    } rows[] = {
        {"table exists", "CREATE TABLE t (id INTEGER PRIMARY KEY)", "S0001"},
        {"table missing", "SELECT * FROM missing_table", "S0002"},
        {"duplicate key", "INSERT INTO t VALUES (1)", "23000"},
    };
    for (const std::string& dsn : {withStates, without}) {
        Odbc2Connection connection("DSN=" + dsn);
        ASSERT_TRUE(connection.Connected());
        ASSERT_EQ(connection.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY)"), SQL_SUCCESS);
        ASSERT_EQ(connection.Exec("INSERT INTO t VALUES (1)"), SQL_SUCCESS);
        for (const auto& row : rows) {
            SCOPED_TRACE(dsn + ": " + row.name);
            EXPECT_EQ(connection.Exec(row.sql), SQL_ERROR);
            EXPECT_EQ(connection.State(), dsn == withStates ? row.mappedState : "S1000");
        }
    }
}

TEST(TestDriverTest, GivesOdbc3StatesToOdbc3Callers) {
    OdbcConfig config;
    TestDriverOptions options;
    options.dbmsStates = true;
    std::string connection =
        OdbcConfig::ConnectionString(config.AddTestDriverSource("kv_v3", options));
    ASSERT_TRUE(RunSql(connection, "CREATE TABLE t (id INTEGER PRIMARY KEY)").ok);
    ASSERT_TRUE(RunSql(connection, "INSERT INTO t VALUES (1)").ok);
    struct Row {
        const char* sql;
        const char* state;
    } rows[] = {{"CREATE TABLE t (id INTEGER)", "42S01"},
                {"SELECT * FROM missing_table", "42S02"},
                {"INSERT INTO t VALUES (1)", "23000"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sql);
        auto result = RunSql(connection, row.sql);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.sqlState, row.state);
        EXPECT_FALSE(result.error.empty());
    }
}

// The driver manager itself refuses a read after the last row, with 24000.
TEST(TestDriverTest, ReadsPastTheLastRowAreAnInvalidCursorState) {
    OdbcConfig config;
    TestDriverOptions options;
    options.dbmsStates = true;
    std::string dsn = config.AddTestDriverSource("kv_cursor", options);
    Odbc2Connection connection("DSN=" + dsn);
    ASSERT_TRUE(connection.Connected());
    ASSERT_EQ(connection.Exec("CREATE TABLE t (a INTEGER)"), SQL_SUCCESS);
    ASSERT_EQ(connection.Exec("INSERT INTO t VALUES (1)"), SQL_SUCCESS);
    ASSERT_EQ(connection.Exec("SELECT a FROM t"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(connection.Stmt()), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(connection.Stmt()), SQL_NO_DATA_FOUND);
    char value[16];
    SQLLEN length = 0;
    EXPECT_EQ(SQLGetData(connection.Stmt(), 1, SQL_C_CHAR, value, sizeof value, &length),
              SQL_ERROR);
    EXPECT_EQ(connection.State(), "24000");
}

TEST(TestDriverTest, RecordsTheOrderOfColumnReads) {
    OdbcConfig config;
    TestDriverOptions options;
    options.getDataLog = config.Dir() + "/getdata.log";
    std::string dsn = config.AddTestDriverSource("kv_log", options);
    Odbc2Connection connection("DSN=" + dsn);
    ASSERT_TRUE(connection.Connected());
    ASSERT_EQ(connection.Exec("CREATE TABLE t (a INTEGER, b INTEGER, c INTEGER)"), SQL_SUCCESS);
    ASSERT_EQ(connection.Exec("INSERT INTO t VALUES (1, 2, 3)"), SQL_SUCCESS);
    ASSERT_EQ(connection.Exec("SELECT a, b, c FROM t"), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(connection.Stmt()), SQL_SUCCESS);
    char value[16];
    SQLLEN length = 0;
    for (SQLUSMALLINT column : {3, 1}) {
        ASSERT_TRUE(SQL_SUCCEEDED(
            SQLGetData(connection.Stmt(), column, SQL_C_CHAR, value, sizeof value, &length)));
    }
    EXPECT_EQ(kvtest::ReadFile(options.getDataLog), "3\n1\n");
}

TEST(TestDriverTest, ReportsDisplaySizesAndConformanceItIsGiven) {
    OdbcConfig config;
    TestDriverOptions options;
    options.displaySizes = "0,,70000";
    options.apiConformance = "3";
    std::string dsn = config.AddTestDriverSource("kv_sizes", options);
    std::string plain = config.AddTestDriverSource("kv_sizes_plain", {});
    Odbc2Connection connection("DSN=" + dsn);
    Odbc2Connection reference("DSN=" + plain);
    ASSERT_TRUE(connection.Connected());
    ASSERT_TRUE(reference.Connected());
    SQLUSMALLINT conformance = 0;
    SQLGetInfo(connection.Dbc(), SQL_ODBC_API_CONFORMANCE, &conformance, 2, nullptr);
    EXPECT_EQ(conformance, 3);
    for (Odbc2Connection* c : {&connection, &reference}) {
        ASSERT_EQ(c->Exec("CREATE TABLE t (a VARCHAR(10), b VARCHAR(12), c VARCHAR(14))"),
                  SQL_SUCCESS);
        ASSERT_EQ(c->Exec("SELECT a, b, c FROM t"), SQL_SUCCESS);
    }
    auto size = [](Odbc2Connection& c, SQLUSMALLINT column) {
        SQLLEN value = -12345;
        SQLColAttributes(c.Stmt(), column, SQL_COLUMN_DISPLAY_SIZE, nullptr, 0, nullptr, &value);
        return value;
    };
    EXPECT_EQ(size(connection, 1), 0);
    EXPECT_EQ(size(connection, 2), size(reference, 2));
    EXPECT_EQ(size(connection, 3), 70000);
    EXPECT_EQ(size(reference, 3), 14);
}

} // namespace
