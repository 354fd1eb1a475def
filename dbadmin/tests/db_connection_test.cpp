// The DBMS kind from the driver's DBMS name, and connections that read the
// driver information and derive the fetch policy, through the real driver
// manager: the test driver poses as each DBMS.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.h"
#include "db/dbms_type.h"
#include "db/odbc_environment.h"
#include "support/odbc_setup.h"

namespace dbadmin {
namespace {

TEST(DbmsTypeFromNameTest, FindsTheKindInTheLowerCasedName) {
    struct Row {
        const char* name;
        DbmsType expected;
    } rows[] = {
        {"ACCESS", DbmsAccess},
        {"Microsoft Access", DbmsAccess},
        {"Microsoft SQL Server", DbmsSqlServer},
        {"MICROSOFT SQL SERVER", DbmsSqlServer},
        {"Oracle", DbmsOracle},
        {"Oracle8", DbmsOracle},
        {"Oracle Lite ORACLE", DbmsOracle},
        {"Sybase SQL Anywhere", DbmsSybase},
        {"Adaptive Server Enterprise by SYBASE", DbmsSybase},
        // "sql server" is tested before "sybase".
        {"Sybase SQL Server", DbmsSqlServer},
        // "access" comes first of all.
        {"Oracle via Access", DbmsAccess},
        {"SQLite", DbmsOther},
        {"MariaDB", DbmsOther},
        {"SQLServer", DbmsOther}, // the blank belongs to the name
        {"", DbmsOther},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DbmsTypeFromName(row.name), row.expected);
    }
}

class ConnectionTest : public ::testing::Test {
  protected:
    // A test-driver data source posing as dbmsName; its connection string.
    std::string PoseAs(const std::string& dbmsName, const std::string& conformance = "") {
        kvtest::TestDriverOptions options;
        options.dbmsName = dbmsName;
        options.apiConformance = conformance;
        std::string dsn =
            odbc_.AddTestDriverSource("kv_pose" + std::to_string(++sources_), options);
        return kvtest::OdbcConfig::ConnectionString(dsn);
    }

    kvtest::OdbcConfig odbc_;
    OdbcEnvironment environment_;
    int sources_ = 0;
};

TEST_F(ConnectionTest, KindAndFetchPolicyFollowTheDriversDbmsName) {
    struct Row {
        const char* dbmsName;
        DbmsType type;
        bool lazyColumns;
        bool inOrderGetData;
    } rows[] = {
        {"Microsoft SQL Server", DbmsSqlServer, false, true},
        {"Oracle", DbmsOracle, true, true},
        {"Sybase SQL Anywhere", DbmsSybase, true, true},
        {"ACCESS", DbmsAccess, true, false},
        {"Informix", DbmsOther, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dbmsName);
        Connection connection(environment_.Handle(), PoseAs(row.dbmsName), "", "");
        ASSERT_EQ(connection.GetError(), "");
        EXPECT_EQ(std::string(connection.DbmsName()), row.dbmsName);
        EXPECT_EQ(connection.GetDbmsType(), row.type);
        EXPECT_EQ(connection.LazyColumns(), row.lazyColumns);
        EXPECT_EQ(connection.InOrderGetData(), row.inOrderGetData);
    }
}

TEST_F(ConnectionTest, ApiConformanceLevels) {
    struct Row {
        const char* level;
        const char* text;
    } rows[] = {
        {"0", "None"}, {"1", "Level 1"}, {"2", "Level 2"}, {"3", "unknown"}, {"65535", "unknown"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        Connection connection(environment_.Handle(), PoseAs("Oracle", row.level), "", "");
        ASSERT_EQ(connection.GetError(), "");
        EXPECT_EQ(connection.ApiConformance(), row.text);
    }
}

TEST_F(ConnectionTest, DriverTextsStayInsideTheirFields) {
    // 120 characters: only 78 fit a field read with a buffer length of 79,
    // so the "oracle" at the end is never seen.
    const std::string longName = std::string(114, 'x') + "oracle";
    Connection connection(environment_.Handle(), PoseAs(longName), "", "");
    ASSERT_EQ(connection.GetError(), "");
    EXPECT_EQ(std::string(connection.DbmsName()), longName.substr(0, 78));
    EXPECT_EQ(connection.GetDbmsType(), DbmsOther);
}

TEST_F(ConnectionTest, ReadsTheRealDriversInformation) {
    std::string dsn = odbc_.AddSqliteSource("kvtest_info");
    Connection connection(environment_.Handle(), kvtest::OdbcConfig::ConnectionString(dsn), "user",
                          "secret");
    ASSERT_EQ(connection.GetError(), "");
    EXPECT_EQ(std::string(connection.DbmsName()), "SQLite");
    EXPECT_NE(std::string(connection.DriverName()), "");
    EXPECT_NE(std::string(connection.DriverOdbcVersion()), "");
    EXPECT_NE(std::string(connection.DbmsVersion()), "");
    EXPECT_NE(connection.ApiConformance(), "");
    EXPECT_EQ(connection.UserId(), "user");
    EXPECT_EQ(connection.Password(), "secret");
    EXPECT_NE(connection.Handle(), nullptr);
}

TEST_F(ConnectionTest, MariaDbIsAnotherKind) {
    if (!kvtest::MariaDbTestsEnabled())
        GTEST_SKIP() << "MariaDB tests are switched off";
    std::string dsn = odbc_.AddMariaDbSource("kvtest_info_mariadb");
    ASSERT_FALSE(dsn.empty());
    Connection connection(environment_.Handle(), kvtest::OdbcConfig::ConnectionString(dsn), "", "");
    ASSERT_EQ(connection.GetError(), "");
    EXPECT_EQ(std::string(connection.DbmsName()), "MariaDB");
    EXPECT_EQ(connection.GetDbmsType(), DbmsOther);
    EXPECT_NE(std::string(connection.DatabaseName()), "");
}

TEST_F(ConnectionTest, FailedHandleAllocationIsReportedAsSQLConnect) {
    // Without an environment the driver manager allocates no connection.
    Connection connection(SQL_NULL_HENV, "DSN=kvtest_never_added", "", "");
    const std::string report = connection.GetError();
    EXPECT_NE(report.find("\nOperation:            SQLConnect()\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nLocation:             HDB0000\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nSQL Error Code:       -2\n"), std::string::npos) << report;
    EXPECT_EQ(connection.Handle(), nullptr);
    EXPECT_EQ(connection.GetDbmsType(), DbmsOther);
}

TEST_F(ConnectionTest, FailedConnectionKeepsTheDefaultPolicy) {
    Connection connection(environment_.Handle(), "DSN=kvtest_never_added", "", "");
    EXPECT_NE(connection.GetError().find("HDB0001"), std::string::npos);
    EXPECT_EQ(connection.GetDbmsType(), DbmsOther);
    EXPECT_TRUE(connection.LazyColumns());
    EXPECT_FALSE(connection.InOrderGetData());
    EXPECT_STREQ(connection.DbmsName(), "");
    EXPECT_EQ(connection.ApiConformance(), "");
}

} // namespace
} // namespace dbadmin
