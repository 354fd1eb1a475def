// A connection that goes away during a run, through the real dbadmin
// program: the step that meets it writes that one report and stops, the run
// fails, and nothing after the failure is sent or stored.
//
// On the test driver made to lose its connection at a given statement, for
// the engine, the export and the maintenance steps; and on a MariaDB server
// of its own (the CTest fixture "mariadb_lost") that the test stops in the
// middle of a large import and starts again to read what it kept.
#include <csignal>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <sys/types.h>

#include <gtest/gtest.h>

#include "ops_test_util.h"

namespace kvtest {
namespace {

constexpr char kReportLine[] = "Last Query:";
constexpr char kMissing[] = "-";
const char* const kTables[] = {"First", "Second", "Third"};

// A workgroup of three tables, each with an import file and an upgrade
// script, on a data source of the test's choosing.
class LostWorkgroup {
  public:
    LostWorkgroup() {
        std::string tables;
        int position = 0;
        for (const char* table : kTables) {
            const std::string name = table;
            tables += std::to_string(++position) + "," + name + ",Schema,,Data,Export,Upgrade\\" +
                      name + ".sql\n";
            WriteFile(wg_ / ("Schema/sqlserver/" + name + ".csv"),
                      "0,ID,INT,PRIMARY KEY\n1,Name,VARCHAR(20),\n");
            WriteFile(wg_ / ("Data/" + name + ".csv"), "1,a\n2,b\n3,c\n");
            WriteFile(wg_ / ("Upgrade/" + name + ".sql"),
                      "UPDATE " + name + " SET Name = 'u1' WHERE ID = 1\nUPDATE " + name +
                          " SET Name = 'u2' WHERE ID = 2\n");
        }
        WriteFile(wg_ / "tables.csv", tables);
    }

    std::string File(const std::string& relative) const { return wg_ / relative; }

    CgiRequest Request(const OdbcConfig& config, const std::string& operation,
                       const std::string& datasource) const {
        return DbadminRequest({{"importer_function", operation},
                               {"datasource", datasource},
                               {"db", "sqlserver"},
                               {"kv_version", "5.0"},
                               {"wg_path", wg_.Path() + "/"},
                               {"db_def_path", wg_ / "tables.csv"},
                               {"hide_bar", "yes"}},
                              work_.Path(), machine_.Path(), config);
    }

  private:
    TempDir wg_{"kv-lost-wg"};
    TempDir machine_{"kv-lost-machine"};
    TempDir work_{"kv-lost-work"};
};

// "First=a,b,c Second=- ...": the names in each table by ID, "-" for a
// table that cannot be read.
std::string Summary(const std::string& connection) {
    std::string summary;
    for (const char* table : kTables) {
        const SqlResult result =
            RunSql(connection, std::string("SELECT Name FROM ") + table + " ORDER BY ID");
        std::string names;
        for (const SqlRow& row : result.rows)
            names += (names.empty() ? "" : ",") + row[0].value_or("<null>");
        summary += (summary.empty() ? "" : " ") + std::string(table) + "=" +
                   (result.ok ? names : kMissing);
    }
    return summary;
}

struct LostCase {
    const char* operation;
    int loseFrom;        // the first statement of the step's connection that fails
    bool filled;         // the tables hold a, b, c before the run
    const char* after;   // Summary() after the run
    const char* exports; // the tables whose export files exist afterwards
};

void PrintTo(const LostCase& c, std::ostream* out) {
    *out << c.operation;
}

class LostOnTestDriver : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostOnTestDriver, OneReportAndNothingAfterIt) {
    const LostCase& c = GetParam();
    OdbcConfig config;
    TestDriverOptions options;
    options.loseConnectionFrom = c.loseFrom;
    const std::string dsn = config.AddTestDriverSource("kvlost_wg", options);
    const std::string connection = OdbcConfig::ConnectionString(dsn);
    const std::string store = OdbcConfig::ConnectionString(config.AddSqliteSource("Vendry_Info"));
    ASSERT_TRUE(
        RunSql(store, "CREATE TABLE Shop_Info (Shop_DSN VARCHAR(64), DB_State VARCHAR(20))").ok);
    ASSERT_TRUE(RunSql(store, "INSERT INTO Shop_Info VALUES ('kvlost_wg', 'Populating')").ok);
    // Each RunSql is one statement on a connection of its own, before the
    // driver loses any. The Registry row makes import leave the tables be.
    ASSERT_TRUE(RunSql(connection, "CREATE TABLE Registry (RegKey VARCHAR(20))").ok);
    ASSERT_TRUE(RunSql(connection, "INSERT INTO Registry VALUES ('SchemaVersion')").ok);
    for (const char* table : kTables) {
        const std::string name = table;
        ASSERT_TRUE(
            RunSql(connection, "CREATE TABLE " + name + " (ID INT PRIMARY KEY, Name VARCHAR(20))")
                .ok);
        if (!c.filled)
            continue;
        for (const char* row : {"1, 'a'", "2, 'b'", "3, 'c'"})
            ASSERT_TRUE(RunSql(connection, "INSERT INTO " + name + " VALUES (" + row + ")").ok);
    }
    LostWorkgroup wg;

    const CgiResult result = RunDbadmin(wg.Request(config, c.operation, dsn));

    EXPECT_EQ(result.exitStatus, 255) << result.output;
    EXPECT_EQ(CountOf(result.output, kReportLine), 1u) << result.output;
    EXPECT_TRUE(Contains(result.output, "connection not open")) << result.output;
    EXPECT_FALSE(Contains(result.output, "successfully")) << result.output;
    // The options of the data source no longer matter for reading back.
    EXPECT_EQ(Summary("DRIVER={KvSQLite};Database=" + config.DatabaseFile(dsn)), c.after);
    std::string exports;
    for (const char* table : kTables) {
        if (FileExists(wg.File(std::string("Export/") + table + ".csv")))
            exports += (exports.empty() ? "" : ",") + std::string(table);
    }
    EXPECT_EQ(exports, c.exports);
    const SqlResult state = RunSql(store, "SELECT DB_State FROM Shop_Info");
    ASSERT_EQ(state.rows.size(), 1u);
    EXPECT_EQ(state.rows[0][0].value_or("<null>"), "Populating");
}

// Statements of the step's own connection: import sends three rows per
// table, the export one query per table, the erase steps one statement per
// table and the upgrade two statements per script.
const LostCase kLostCases[] = {
    {"import", 5, false, "First=a,b,c Second= Third=", ""},
    {"export", 2, true, "First=a,b,c Second=a,b,c Third=a,b,c", "First"},
    {"erase_database", 2, true, "First=- Second=a,b,c Third=a,b,c", ""},
    {"erase_datasets", 2, true, "First= Second=a,b,c Third=a,b,c", ""},
    {"upgrade", 2, true, "First=u1,b,c Second=a,b,c Third=a,b,c", ""},
};

INSTANTIATE_TEST_SUITE_P(Steps, LostOnTestDriver, ::testing::ValuesIn(kLostCases),
                         [](const ::testing::TestParamInfo<LostCase>& info) {
                             return std::string(info.param.operation);
                         });

// The server of the fixture "mariadb_lost", which this test alone uses.
std::string LostServerDir() {
    return std::string(KV_BINARY_DIR) + "/test-services/lost";
}

std::string FixtureScript(const std::string& name) {
    return std::string(KV_SOURCE_DIR) + "/dbadmin/tests/fixtures/" + name;
}

TEST(LostOnMariaDb, ServerStoppedInTheMiddleOfAnImportEndsTheRunAfterOneReport) {
    if (!MariaDbTestsEnabled())
        GTEST_SKIP() << "MariaDB tests are switched off (KV_MARIADB_TESTS=OFF)";
    MariaDbServer server;
    std::string why;
    ASSERT_TRUE(ReadMariaDbServerFrom(LostServerDir(), &server, &why)) << why;
    ASSERT_FALSE(server.pid.empty());
    OdbcConfig config;
    const std::string dsn = config.AddMariaDbSource("kvlost_mariadb", server);
    ASSERT_FALSE(dsn.empty());
    const std::string connection = OdbcConfig::ConnectionString(dsn);
    ASSERT_TRUE(RunSql(connection, "CREATE TABLE Registry (RegKey VARCHAR(20))").ok);
    ASSERT_TRUE(RunSql(connection, "INSERT INTO Registry VALUES ('SchemaVersion')").ok);
    ASSERT_TRUE(RunSql(connection, "CREATE TABLE First (ID INT PRIMARY KEY, Name VARCHAR(20))").ok);
    ASSERT_TRUE(
        RunSql(connection, "CREATE TABLE Second (ID INT PRIMARY KEY, Name VARCHAR(20))").ok);
    ASSERT_TRUE(RunSql(connection, "CREATE TABLE Third (ID INT PRIMARY KEY, Name VARCHAR(20))").ok);
    LostWorkgroup wg;
    // The second table is large: a progress image after every 4500 values
    // shows the import well inside it.
    std::string rows;
    for (int id = 1; id <= 50000; ++id)
        rows += std::to_string(id) + ",row " + std::to_string(id) + "\n";
    WriteFile(wg.File("Data/Second.csv"), rows);

    CgiRequest request = wg.Request(config, "import", dsn);
    request.fields.emplace_back("image_dir", "/kv");
    for (auto& field : request.fields) {
        if (field.first == "hide_bar")
            field.second = "";
    }
    bool stopped = false;
    std::string stopFailure;
    request.onOutput = [&](int pid, const std::string& output) {
        if (stopped || output.find("<img src=") == std::string::npos)
            return;
        stopped = true;
        // dbadmin waits while the server goes, so the import is surely in
        // the middle of the large table when it meets the lost connection.
        kill(static_cast<pid_t>(pid), SIGSTOP);
        const std::string command = FixtureScript("stop_own_server.sh") + " " + server.pid +
                                    " --pid-file=" + server.base + "/mariadbd.pid 300";
        if (std::system(command.c_str()) != 0)
            stopFailure = "stopping the server failed: " + command;
        kill(static_cast<pid_t>(pid), SIGCONT);
    };
    const CgiResult result = RunDbadmin(request);

    ASSERT_TRUE(stopped) << result.output.substr(0, 3000);
    EXPECT_EQ(stopFailure, "");
    EXPECT_EQ(result.exitStatus, 255) << result.output.substr(0, 3000);
    EXPECT_EQ(CountOf(result.output, kReportLine), 1u) << result.output.substr(0, 20000);
    EXPECT_FALSE(Contains(result.output, "successfully"));
    // One report: the page stays small, whatever the rows left.
    EXPECT_LT(result.output.size(), 64u * 1024u);

    // Started again, the server holds the first table's rows, committed
    // before the failure, and none of the second or third table.
    const std::string again =
        FixtureScript("mariadb_start.sh") + " " + LostServerDir() + " --again";
    ASSERT_EQ(std::system(again.c_str()), 0) << again;
    EXPECT_EQ(Summary(connection), "First=a,b,c Second= Third=");
}

} // namespace
} // namespace kvtest
