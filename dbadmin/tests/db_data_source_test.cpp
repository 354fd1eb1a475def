// Data sources on SQLite and MariaDB: the one shared connection, opened on
// first need and again after a failed attempt, and the transactions, whose
// outcome is read back on a connection of the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/connection.h"
#include "db/data_source.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "support/odbc_setup.h"
#include <kvtest/temp_dir.h>

namespace dbadmin {
namespace {

using kvtest::Backend;

class DataSourceTest : public kvtest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("CREATE TABLE items (id INTEGER PRIMARY KEY)");
    }

    // Runs one statement on the data source and expects it to succeed.
    static void Run(DataSource& source, const std::string& sql) {
        Statement statement(source, sql.c_str());
        EXPECT_EQ(statement.GetError(), "") << sql;
    }

    // The ids in the table, as the test's own connection sees them.
    std::string StoredIds() {
        auto result = Sql("SELECT id FROM items ORDER BY id");
        std::string ids;
        for (const auto& row : result.rows)
            ids += (ids.empty() ? "" : ",") + row[0].value_or("NULL");
        return ids;
    }

    OdbcEnvironment environment_;
};

TEST_P(DataSourceTest, TwoGetConnectionCallsShareOneConnection) {
    DataSource source(connection_, "", "", environment_, true);
    EXPECT_EQ(source.GetDbmsType(), DbmsOther);
    SQLHDBC first = SQL_NULL_HDBC;
    SQLHDBC second = SQL_NULL_HDBC;
    ASSERT_EQ(source.GetConnection(&first), 0) << source.GetError();
    ASSERT_EQ(source.GetConnection(&second), 0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    {
        Statement statement(source, "INSERT INTO items VALUES (1)");
        ASSERT_EQ(statement.GetError(), "");
    }
    // The statement gave the connection back; it stays open for the next.
    SQLHDBC third = SQL_NULL_HDBC;
    ASSERT_EQ(source.GetConnection(&third), 0);
    EXPECT_EQ(third, first);
    EXPECT_EQ(source.GetError(), "");
    EXPECT_EQ(source.GetDbmsType(), DbmsOther); // neither SQLite nor MariaDB is a named kind
    EXPECT_TRUE(source.LazyColumns());
    EXPECT_FALSE(source.InOrderGetData());
}

TEST_P(DataSourceTest, BeginTransactionKeepsEarlierWorkAndRollbackUndoesLaterWork) {
    DataSource source(connection_, "", "", environment_, true);
    Run(source, "INSERT INTO items VALUES (1)");
    ASSERT_EQ(source.BeginTransaction(), 0) << source.GetError();
    EXPECT_FALSE(source.AutoCommit());
    Run(source, "INSERT INTO items VALUES (2)");
    ASSERT_EQ(source.Rollback(), 0) << source.GetError();
    EXPECT_EQ(StoredIds(), "1");
}

TEST_P(DataSourceTest, BeginTransactionAgainCommitsTheOpenWork) {
    DataSource source(connection_, "", "", environment_, true);
    ASSERT_EQ(source.BeginTransaction(), 0) << source.GetError();
    Run(source, "INSERT INTO items VALUES (1)");
    ASSERT_EQ(source.BeginTransaction(), 0) << source.GetError();
    Run(source, "INSERT INTO items VALUES (2)");
    ASSERT_EQ(source.Rollback(), 0);
    EXPECT_EQ(StoredIds(), "1");
}

TEST_P(DataSourceTest, CommitAndRollbackKeepManualMode) {
    DataSource source(connection_, "", "", environment_, true);
    ASSERT_EQ(source.BeginTransaction(), 0) << source.GetError();
    Run(source, "INSERT INTO items VALUES (1)");
    ASSERT_EQ(source.Commit(), 0) << source.GetError();
    Run(source, "INSERT INTO items VALUES (2)");
    ASSERT_EQ(source.Rollback(), 0) << source.GetError();
    Run(source, "INSERT INTO items VALUES (3)");
    ASSERT_EQ(source.Rollback(), 0);
    Run(source, "INSERT INTO items VALUES (4)");
    ASSERT_EQ(source.Commit(), 0);
    EXPECT_FALSE(source.AutoCommit());
    EXPECT_EQ(StoredIds(), "1,4");
}

TEST_P(DataSourceTest, DestructorCommitsOpenWork) {
    {
        DataSource source(connection_, "", "", environment_, true);
        ASSERT_EQ(source.BeginTransaction(), 0) << source.GetError();
        Run(source, "INSERT INTO items VALUES (7)");
    }
    EXPECT_EQ(StoredIds(), "7");
}

TEST_P(DataSourceTest, CommitInAutoCommitModeConnectsAndSucceeds) {
    DataSource source(connection_, "", "", environment_, true);
    EXPECT_EQ(source.Commit(), 0) << source.GetError();
    EXPECT_EQ(source.Rollback(), 0) << source.GetError();
    EXPECT_TRUE(source.AutoCommit());
}

TEST_P(DataSourceTest, FailedStatementInATransactionDoesNotEndIt) {
    DataSource source(connection_, "", "", environment_, true);
    ASSERT_EQ(source.BeginTransaction(), 0);
    Run(source, "INSERT INTO items VALUES (1)");
    {
        Statement duplicate(source, "INSERT INTO items VALUES (1)");
        EXPECT_NE(duplicate.GetError(), "");
    }
    Run(source, "INSERT INTO items VALUES (2)");
    ASSERT_EQ(source.Commit(), 0) << source.GetError();
    EXPECT_EQ(StoredIds(), "1,2");
}

KV_INSTANTIATE_BACKENDS(DataSourceTest);

class UnreachableSourceTest : public ::testing::Test {
  protected:
    kvtest::OdbcConfig odbc_;
    OdbcEnvironment environment_;
};

TEST_F(UnreachableSourceTest, BeginTransactionFailsAndStaysInAutoCommit) {
    DataSource source("DSN=kvtest_no_such_source", "", "", environment_, true);
    EXPECT_EQ(source.BeginTransaction(), -1);
    EXPECT_NE(source.GetError().find("HDB0003"), std::string::npos);
    EXPECT_TRUE(source.AutoCommit());
    EXPECT_EQ(source.GetDbmsType(), DbmsOther);
}

TEST_F(UnreachableSourceTest, EmptyTextFailsToConnect) {
    DataSource source("", "", "", environment_, true);
    SQLHDBC handle = SQL_NULL_HDBC;
    EXPECT_EQ(source.GetConnection(&handle), -1);
    EXPECT_NE(source.GetError().find("HDB0001"), std::string::npos);
    EXPECT_NE(source.GetError().find("SQLDriverConnect()"), std::string::npos);
}

TEST_F(UnreachableSourceTest, BareNameConnectsAsItsDsnAndOtherTextsPassUnchanged) {
    odbc_.AddSqliteSource("kvtest_named");
    const std::string file = odbc_.DatabaseFile("kvtest_named");
    struct Row {
        const char* name;
        std::string text;
        std::string connectionString;
        int result;
    } rows[] = {
        {"bare name", "kvtest_named", "DSN=kvtest_named", 0},
        {"bare name of no data source", "kvtest_not_there", "DSN=kvtest_not_there", -1},
        {"DSN keyword", "DSN=kvtest_named", "DSN=kvtest_named", 0},
        {"keyword pairs", "DSN=kvtest_named;Timeout=2000", "DSN=kvtest_named;Timeout=2000", 0},
        {"driver and file", "DRIVER={KvSQLite};Database=" + file,
         "DRIVER={KvSQLite};Database=" + file, 0},
        // A "=" anywhere makes the text a connection string, which this one
        // is not.
        {"name with an equals sign", "kvtest=named", "kvtest=named", -1},
        {"empty text", "", "", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConnectionStringFor(row.text), row.connectionString);
        DataSource source(row.text, "", "", environment_, true);
        SQLHDBC handle = SQL_NULL_HDBC;
        EXPECT_EQ(source.GetConnection(&handle), row.result) << source.GetError();
    }
}

TEST_F(UnreachableSourceTest, OverlongTextIsNotCutToItsLowBits) {
    // 65536 + 17 bytes: cut to a 16-bit length it would be the first 17,
    // "DSN=kvtest_prefix", which connects.
    odbc_.AddSqliteSource("kvtest_prefix");
    std::string text = "DSN=kvtest_prefix;DSN=kvtest_none";
    text += std::string(65536 + 17 - text.size(), 'x');
    DataSource source(text, "", "", environment_, true);
    SQLHDBC handle = SQL_NULL_HDBC;
    EXPECT_EQ(source.GetConnection(&handle), -1);
    EXPECT_NE(source.GetError().find("HDB0001"), std::string::npos);
}

TEST_F(UnreachableSourceTest, EachGetConnectionMakesANewAttempt) {
    // The SQLite driver cannot open a database in a folder that is missing.
    const std::string folder = odbc_.Dir() + "/later";
    DataSource source("DRIVER={KvSQLite};Database=" + folder + "/late.db", "", "", environment_,
                      true);
    SQLHDBC handle = SQL_NULL_HDBC;
    ASSERT_EQ(source.GetConnection(&handle), -1);
    const std::string firstReport = source.GetError();
    EXPECT_NE(firstReport.find("HDB0001"), std::string::npos);
    ASSERT_EQ(source.GetConnection(&handle), -1);
    EXPECT_NE(source.GetError(), ""); // a new report of a new attempt
    // The folder appears: nothing of the failed attempts stands in the way.
    kvtest::WriteFile(folder + "/placeholder", "");
    ASSERT_EQ(source.GetConnection(&handle), 0) << source.GetError();
    EXPECT_NE(handle, nullptr);
}

TEST_F(UnreachableSourceTest, SourceNeverAskedOpensNothing) {
    // Connecting would create the SQLite file.
    const std::string file = odbc_.Dir() + "/never.db";
    { DataSource source("DRIVER={KvSQLite};Database=" + file, "", "", environment_, true); }
    EXPECT_FALSE(kvtest::FileExists(file));
    // The same text connects when asked.
    {
        DataSource source("DRIVER={KvSQLite};Database=" + file, "", "", environment_, true);
        SQLHDBC handle = SQL_NULL_HDBC;
        EXPECT_EQ(source.GetConnection(&handle), 0) << source.GetError();
    }
    EXPECT_TRUE(kvtest::FileExists(file));
}

TEST_F(UnreachableSourceTest, UserIdAndPasswordAreNotSentToTheDriver) {
    // MariaDB would refuse a wrong password; its data source here carries its
    // own account, so the connection opens with other credentials given.
    if (!kvtest::MariaDbTestsEnabled())
        GTEST_SKIP() << "MariaDB tests are switched off";
    std::string dsn = odbc_.AddMariaDbSource("kvtest_credentials");
    ASSERT_FALSE(dsn.empty());
    DataSource source(kvtest::OdbcConfig::ConnectionString(dsn), "nobody", "wrong password",
                      environment_, true);
    SQLHDBC handle = SQL_NULL_HDBC;
    EXPECT_EQ(source.GetConnection(&handle), 0) << source.GetError();
}

TEST(OdbcEnvironmentTest, AllocatesAHandle) {
    OdbcEnvironment environment;
    EXPECT_EQ(environment.GetError(), "");
    EXPECT_NE(environment.Handle(), nullptr);
}

} // namespace
} // namespace dbadmin
