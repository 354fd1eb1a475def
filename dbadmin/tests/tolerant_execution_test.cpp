// Statements run through ExecuteTolerating on real databases: success, the
// tolerated states and the quiet no-row case, the error line otherwise, and
// data values that must arrive in the database exactly as the file holds
// them, backslashes and apostrophes included.
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "db/data_source.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "files/sql_literals.h"
#include "files_test_util.h"
#include "run_state.h"
#include "support/odbc_setup.h"

namespace {

using dbadmin::DataSource;
using dbadmin::ExecuteTolerating;
using dbadmin::Statement;

const char kErrorLineStart[] = "<BR><BR><P><FONT COLOR=#000000>";

// A fresh machine store while it lives: the error report of a failed
// statement reads the registry.
class ScopedMachine {
  public:
    ScopedMachine() {
        if (const char* old = std::getenv("KVWIN_MACHINE"))
            old_ = old;
        setenv("KVWIN_MACHINE", dir_.Path().c_str(), 1);
    }
    ~ScopedMachine() {
        if (old_)
            setenv("KVWIN_MACHINE", old_->c_str(), 1);
        else
            unsetenv("KVWIN_MACHINE");
    }
    ScopedMachine(const ScopedMachine&) = delete;
    ScopedMachine& operator=(const ScopedMachine&) = delete;

  private:
    kvtest::TempDir dir_{"kvmachine"};
    std::optional<std::string> old_;
};

// The process-wide state of the run is reset around every test.
class TolerantExecutionTest : public kvtest::BackendTest {
  protected:
    void SetUp() override {
        dbadmin::ResetRun();
        kvtest::BackendTest::SetUp();
    }
    void TearDown() override { dbadmin::ResetRun(); }

    bool OnMariaDb() const { return backend() == kvtest::Backend::MariaDb; }

    ScopedMachine machine_;
    kvtest::PageCapture page_;
    kvtest::TempDir dir_{"kvtolerate"};
};

TEST_P(TolerantExecutionTest, SuccessLeavesTheStatementInTheSlot) {
    dbadmin::OdbcEnvironment environment;
    DataSource dataSource(kvtest::OdbcConfig::ConnectionString(dsn_), "", "", environment, true);
    std::unique_ptr<Statement> slot;
    EXPECT_TRUE(ExecuteTolerating(dataSource, slot,
                                  "CREATE TABLE T (K INTEGER PRIMARY KEY, V "
                                  "VARCHAR(20))",
                                  "S0001", false));
    EXPECT_TRUE(
        ExecuteTolerating(dataSource, slot, "INSERT INTO T VALUES (1, 'one')", "23000", false));
    EXPECT_TRUE(ExecuteTolerating(dataSource, slot, "SELECT * FROM T", nullptr, true));
    ASSERT_NE(slot, nullptr);
    const std::string* value = slot->GetValue("V");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, "one");
    slot.reset();
    EXPECT_EQ(page_.Text(), "");
    EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);
}

TEST_P(TolerantExecutionTest, ToleratedStatesStayQuiet) {
    dbadmin::OdbcEnvironment environment;
    DataSource dataSource(kvtest::OdbcConfig::ConnectionString(dsn_), "", "", environment, true);
    std::unique_ptr<Statement> slot;
    ASSERT_TRUE(ExecuteTolerating(dataSource, slot, "CREATE TABLE T (K INTEGER PRIMARY KEY)",
                                  nullptr, false));
    ASSERT_TRUE(ExecuteTolerating(dataSource, slot, "INSERT INTO T VALUES (1)", nullptr, false));

    struct FailureCase {
        const char* name;
        const char* sql;
        const char* tolerated;
        bool quiet; // the failure's state is the tolerated one
    };
    // SQLite gives its general state for both failures, MariaDB a state each.
    const std::vector<FailureCase> cases = {
        {"existing table tolerated", "CREATE TABLE T (K INTEGER)", "S0001", OnMariaDb()},
        {"duplicate key tolerated", "INSERT INTO T VALUES (1)", "23000", OnMariaDb()},
        {"duplicate key, other state", "INSERT INTO T VALUES (1)", "S0001", false},
        {"duplicate key, no state", "INSERT INTO T VALUES (1)", nullptr, false},
        {"missing table", "SELECT * FROM Missing", "23000", false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::PageCapture page;
        dbadmin::ResetRun();
        EXPECT_FALSE(ExecuteTolerating(dataSource, slot, c.sql, c.tolerated, false));
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->GetError().empty());
        if (c.quiet) {
            EXPECT_EQ(slot->SqlState(), c.tolerated);
            EXPECT_EQ(page.Text(), "");
            EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);
            continue;
        }
        EXPECT_EQ(page.Text(), kErrorLineStart + dbadmin::HtmlEscape(slot->GetError()));
        EXPECT_TRUE(dbadmin::CurrentRun().ErrorFlag);
    }
}

TEST_P(TolerantExecutionTest, QueryWithoutRows) {
    dbadmin::OdbcEnvironment environment;
    DataSource dataSource(kvtest::OdbcConfig::ConnectionString(dsn_), "", "", environment, true);
    std::unique_ptr<Statement> slot;
    ASSERT_TRUE(ExecuteTolerating(dataSource, slot, "CREATE TABLE T (K INTEGER)", nullptr, false));

    // The existence query of an overwrite import: no row is a quiet false.
    EXPECT_FALSE(ExecuteTolerating(dataSource, slot, "SELECT * FROM T WHERE K=1 ", "00000", true));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->LastReturnCode(), SQL_NO_DATA_FOUND);
    EXPECT_EQ(page_.Text(), "");
    EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);

    // Not asked to keep quiet about it: reported like any failure.
    EXPECT_FALSE(ExecuteTolerating(dataSource, slot, "SELECT * FROM T WHERE K=1 ", nullptr, false));
    EXPECT_EQ(page_.Text(), kErrorLineStart + dbadmin::HtmlEscape(slot->GetError()));
    EXPECT_TRUE(dbadmin::CurrentRun().ErrorFlag);
}

TEST_P(TolerantExecutionTest, DataValuesArriveExactly) {
    // Values as a data file holds them; the file's reader doubles the
    // apostrophes. A backslash must neither escape nor end the literal.
    const std::vector<std::string> values = {
        "x\\", "\\'", "a\\nb", "'\\\\'", "\\", "it's", "\\''),(9,'", "\\0", "end\\",
    };
    std::string content;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string quoted = "\"";
        for (char c : values[i])
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        content += std::to_string(i) + "," + quoted + "\",tail\n";
    }
    std::string path = dir_ / "data.csv";
    kvtest::WriteFile(path, content);

    dbadmin::OdbcEnvironment environment;
    DataSource dataSource(kvtest::OdbcConfig::ConnectionString(dsn_), "", "", environment, true);
    std::unique_ptr<Statement> slot;
    ASSERT_TRUE(ExecuteTolerating(dataSource, slot,
                                  "CREATE TABLE T (K INTEGER, V VARCHAR(40), W VARCHAR(10))",
                                  nullptr, false));

    std::unique_ptr<dbadmin::CsvReader> reader;
    ASSERT_TRUE(dbadmin::OpenDataFile(reader, path));
    const char* types[] = {"INTEGER", "VARCHAR(40)", "VARCHAR(10)"};
    std::string row = "INSERT INTO T VALUES (";
    bool first = true;
    size_t column = 0;
    for (;;) {
        dbadmin::TokenStatus status;
        std::string token = reader->NextToken(status);
        if (status == dbadmin::TokenEndOfFile)
            break;
        if (status == dbadmin::TokenField) {
            dbadmin::AppendInsertValue(row, token, types[column++ % 3], first);
            continue;
        }
        SCOPED_TRACE(row);
        EXPECT_TRUE(ExecuteTolerating(dataSource, slot, row + ")", nullptr, false));
        row = "INSERT INTO T VALUES (";
        first = true;
    }
    slot.reset();
    EXPECT_EQ(page_.Text(), "");

    kvtest::SqlResult result = Sql("SELECT K, V, W FROM T ORDER BY K");
    ASSERT_EQ(result.rows.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        ASSERT_EQ(result.rows[i].size(), 3u);
        EXPECT_EQ(result.rows[i][0], std::to_string(i));
        EXPECT_EQ(result.rows[i][1], values[i]);
        EXPECT_EQ(result.rows[i][2], "tail");
    }
}

KV_INSTANTIATE_BACKENDS(TolerantExecutionTest);

// The export of a SQL Server connection tolerates an invalid cursor state;
// the test driver gives that state for a failure that names it.
TEST(TolerantExecutionSqlServerTest, InvalidCursorStateTolerated) {
    ScopedMachine machine;
    dbadmin::ResetRun();
    kvtest::OdbcConfig config;
    kvtest::TestDriverOptions options;
    options.dbmsName = "Microsoft SQL Server";
    options.dbmsStates = true;
    std::string dsn = config.AddTestDriverSource("kvtest_sqlserver", options);
    ASSERT_TRUE(
        kvtest::RunSql(kvtest::OdbcConfig::ConnectionString(dsn), "CREATE TABLE T (K INTEGER)").ok);

    dbadmin::OdbcEnvironment environment;
    DataSource dataSource(kvtest::OdbcConfig::ConnectionString(dsn), "", "", environment, true);
    std::unique_ptr<Statement> slot;
    const char* failing = "SELECT [invalid cursor] FROM T";
    {
        kvtest::PageCapture page;
        EXPECT_FALSE(ExecuteTolerating(dataSource, slot, failing, "24000", true));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(dataSource.GetDbmsType(), dbadmin::DbmsSqlServer);
        EXPECT_EQ(slot->SqlState(), "24000");
        EXPECT_EQ(page.Text(), "");
        EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);
    }
    {
        kvtest::PageCapture page;
        EXPECT_FALSE(ExecuteTolerating(dataSource, slot, failing, nullptr, true));
        EXPECT_EQ(page.Text(), kErrorLineStart + dbadmin::HtmlEscape(slot->GetError()));
        EXPECT_TRUE(dbadmin::CurrentRun().ErrorFlag);
    }
    slot.reset();
    dbadmin::ResetRun();
}

} // namespace
