// The schema and data engine's transactions through the real dbadmin
// program, on the test driver made to refuse a commit or the switch of
// auto-commit: the run fails with the report as its error line, nothing of
// the refused transaction stays stored, and the store state is left as it
// was.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops_test_util.h"

namespace kvtest {
namespace {

constexpr char kErrorLine[] = "<BR><BR><P><FONT COLOR=#000000>";
constexpr char kCreated[] = "Created the Korvane database schema successfully.";

struct TransactionCase {
    const char* name;
    TestDriverOptions options;
    const char* operation;
    const char* code;                // the location code of the report
    const char* callName;            // the failing call named by the report
    std::vector<const char*> tables; // the tables that are stored afterwards
};

void PrintTo(const TransactionCase& c, std::ostream* out) {
    *out << c.name;
}

class TransactionTest : public ::testing::TestWithParam<TransactionCase> {
  protected:
    std::string Connection() const { return OdbcConfig::ConnectionString(dsn_); }
    bool TableExists(const std::string& table) const {
        return RunSql(Connection(), "SELECT * FROM " + table).ok;
    }

    OdbcConfig config_;
    std::string dsn_;
    TempDir wg_{"kv-tx-wg"};
    TempDir machine_{"kv-tx-machine"};
    TempDir work_{"kv-tx-work"};
};

TEST_P(TransactionTest, RefusedTransactionFailsTheRunAndStoresNothing) {
    const TransactionCase& c = GetParam();
    dsn_ = config_.AddTestDriverSource("kvtx_workgroup", c.options);
    const std::string store = config_.AddSqliteSource("Vendry_Info");
    ASSERT_TRUE(RunSql(OdbcConfig::ConnectionString(store),
                       "CREATE TABLE Shop_Info (Shop_DSN VARCHAR(64), DB_State VARCHAR(20))")
                    .ok);
    ASSERT_TRUE(RunSql(OdbcConfig::ConnectionString(store),
                       "INSERT INTO Shop_Info VALUES ('kvtx_workgroup', 'Not Created')")
                    .ok);
    WriteFile(wg_ / "tables.csv", "1,First,Schema,,Data,Export,\n2,Second,Schema,,Data,Export,\n");
    for (const char* table : {"First", "Second"}) {
        WriteFile(wg_ / ("Schema/sqlserver/" + std::string(table) + ".csv"),
                  "0,ID,INT,PRIMARY KEY\n1,Name,VARCHAR(20),\n");
        WriteFile(wg_ / ("Data/" + std::string(table) + ".csv"), "1,one\n2,two\n");
    }

    const CgiRequest request = DbadminRequest({{"importer_function", c.operation},
                                               {"datasource", dsn_},
                                               {"db", "sqlserver"},
                                               {"wg_path", wg_.Path() + "/"},
                                               {"db_def_path", wg_ / "tables.csv"},
                                               {"hide_bar", "yes"}},
                                              work_.Path(), machine_.Path(), config_);
    const CgiResult result = RunDbadmin(request);

    EXPECT_EQ(result.exitStatus, 255) << result.output;
    EXPECT_EQ(CountOf(result.output, kErrorLine), 1u) << result.output;
    EXPECT_TRUE(Contains(result.output, c.code)) << result.output;
    EXPECT_TRUE(Contains(result.output, c.callName)) << result.output;
    EXPECT_FALSE(Contains(result.output, "successfully")) << result.output;
    for (const char* table : {"First", "Second"}) {
        SCOPED_TRACE(table);
        bool kept = false;
        for (const char* stored : c.tables)
            kept = kept || std::string(stored) == table;
        EXPECT_EQ(TableExists(table), kept);
    }
    const SqlResult state =
        RunSql(OdbcConfig::ConnectionString(store), "SELECT DB_State FROM Shop_Info");
    ASSERT_TRUE(state.ok) << state.error;
    ASSERT_EQ(state.rows.size(), 1u);
    EXPECT_EQ(state.rows[0][0].value_or("<null>"), "Not Created");
}

TestDriverOptions FailCommitFrom(int commit) {
    TestDriverOptions options;
    options.failCommitFrom = commit;
    return options;
}

TestDriverOptions FailAutoCommit() {
    TestDriverOptions options;
    options.failAutoCommit = true;
    return options;
}

// Commits of a run: 1 when auto-commit is switched off, 2 before the first
// table, 3 before the second (which makes the first permanent), 4 at the end.
const TransactionCase kCases[] = {
    {"AutoCommitSwitch", FailAutoCommit(), "create_schema", "HDB0002", "SQLSetConnectOption()", {}},
    {"FinalCommit", FailCommitFrom(4), "import", "HDB0006", "SQLTransact()", {"First"}},
    {"CommitBetweenTables", FailCommitFrom(3), "import", "HDB0006", "SQLTransact()", {}},
    {"FinalCommitOfCreateSchema",
     FailCommitFrom(4),
     "create_schema",
     "HDB0006",
     "SQLTransact()",
     {"First"}},
};

INSTANTIATE_TEST_SUITE_P(Refusals, TransactionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TransactionCase>& info) {
                             return std::string(info.param.name);
                         });

// The same definitions on the test driver without refusals: every table
// and the store state are recorded, so the refusals above are what fails.
TEST(TransactionBaseline, WithoutRefusalsTheRunSucceeds) {
    OdbcConfig config;
    const std::string dsn = config.AddTestDriverSource("kvtx_plain", TestDriverOptions{});
    TempDir wg("kv-tx-wg");
    TempDir machine("kv-tx-machine");
    TempDir work("kv-tx-work");
    WriteFile(wg / "tables.csv", "1,First,Schema,,,Export,\n");
    WriteFile(wg / "Schema/sqlserver/First.csv", "0,ID,INT,PRIMARY KEY\n");
    const CgiRequest request = DbadminRequest({{"importer_function", "create_schema"},
                                               {"datasource", dsn},
                                               {"db", "sqlserver"},
                                               {"wg_path", wg.Path() + "/"},
                                               {"db_def_path", wg / "tables.csv"},
                                               {"hide_bar", "yes"}},
                                              work.Path(), machine.Path(), config);
    const CgiResult result = RunDbadmin(request);
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_TRUE(Contains(result.output, kCreated)) << result.output;
    EXPECT_TRUE(RunSql(OdbcConfig::ConnectionString(dsn), "SELECT * FROM First").ok);
}

} // namespace
} // namespace kvtest
