// Data sources named bare, as the web application and administrators name
// them, through the real dbadmin program on SQLite and MariaDB: every step
// that opens a data source connects to the DSN of that name, the store
// registry "Vendry_Info" as well as a workgroup's data source.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops_test_util.h"

namespace kvtest {
namespace {

constexpr char kAlreadyInitialized[] = "Database has already been initialized.";
constexpr char kErrorLine[] = "<BR><BR><P><FONT COLOR=#000000>";
constexpr char kNoTable[] = "(no table)";

class BareNameTest : public OpsTest {
  protected:
    // The rows of one column joined by ",", or kNoTable when the query fails.
    std::string Joined(const std::string& connection, const std::string& sql) {
        const SqlResult result = RunSql(connection, sql);
        if (!result.ok)
            return kNoTable;
        std::string joined;
        for (const SqlRow& row : result.rows)
            joined += (joined.empty() ? "" : ",") + row[0].value_or("<null>");
        return joined;
    }
    std::string InStore(const std::string& sql) {
        return Joined(OdbcConfig::ConnectionString(vendryAlias_), sql);
    }
    std::string InWorkgroup(const std::string& sql) {
        return Joined(OdbcConfig::ConnectionString(dsn_), sql);
    }
};

TEST_P(BareNameTest, EveryStepReachesTheStoreRegistryByItsBareName) {
    AddVendrySource();
    ASSERT_FALSE(HasFatalFailure());
    // A table without a key shows any second load of its initial data.
    WriteWg("tables.csv", "1,Registry,Schema,InitData,,Export,\n"
                          "2,Note,Schema,InitData,,Export,\n");
    WriteWg("Schema/sqlserver/Registry.csv", "0,RegKey,VARCHAR(50),PRIMARY KEY\n"
                                             "1,RegValue,VARCHAR(50),\n");
    WriteWg("Schema/sqlserver/Note.csv", "0,Body,VARCHAR(50),\n");
    WriteWg("InitData/5.0/Registry.csv", "SchemaVersion,5.0\n");
    WriteWg("InitData/5.0/Note.csv", "first\nsecond\n");
    const FormFields store = {{"datasource", "Vendry_Info"}};

    CgiResult result = RunOp("init_db", store);
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(InStore("SELECT Body FROM Note"), "first,second");

    result = RunOp("init_db", store);
    EXPECT_EQ(result.exitStatus, 255) << result.output;
    EXPECT_TRUE(Contains(result.output, kAlreadyInitialized)) << result.output;
    EXPECT_EQ(InStore("SELECT Body FROM Note"), "first,second");

    FormFields statement = store;
    statement.emplace_back("sql_stmt", "INSERT INTO Note (Body) VALUES ('third')");
    result = RunOp("execute_sql", statement);
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(InStore("SELECT Body FROM Note"), "first,second,third");

    result = RunOp("export", store);
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(ReadFile(WgFile("Export/Note.csv")), "first\r\nsecond\r\nthird\r\n");
    EXPECT_EQ(ReadFile(WgFile("Export/Registry.csv")), "SchemaVersion,5.0\r\n");

    result = RunOp("erase_database", store);
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_FALSE(Contains(result.output, kErrorLine)) << result.output;
    EXPECT_EQ(InStore("SELECT Body FROM Note"), kNoTable);
    EXPECT_EQ(InStore("SELECT RegKey FROM Registry"), kNoTable);
}

TEST_P(BareNameTest, AWorkgroupNamedBareGoesThroughItsWholeLife) {
    // The store row names the workgroup by the same bare text as the form.
    AddVendry({{dsn_, "Not Created"}});
    ASSERT_FALSE(HasFatalFailure());
    WriteWg("tables.csv", "1,Registry,Schema,InitData,,Export,\n"
                          "2,Item,Schema,,Data,Export,Upgrade\\Item.sql\n");
    WriteWg("Schema/sqlserver/Registry.csv", "0,RegKey,VARCHAR(50),PRIMARY KEY\n"
                                             "1,RegValue,VARCHAR(50),\n");
    WriteWg("Schema/sqlserver/Item.csv", "0,ID,INT,PRIMARY KEY\n1,Name,VARCHAR(60),\n");
    WriteWg("InitData/5.0/Registry.csv", "SchemaVersion,5.0\n");
    WriteWg("Data/Item.csv", "1,Lamp\n2,Desk\n");
    WriteWg("Upgrade/Item.sql", "UPDATE Item SET Name = 'Chair' WHERE ID = 2\n");

    const struct {
        const char* operation;
        const char* statement; // sql_stmt
        const char* state;     // of the workgroup's store row afterwards
        const char* items;     // the names in Item afterwards
    } steps[] = {
        {"init_db", "", "Not Created", ""},
        {"import", "", "Populating", "Lamp,Desk"},
        {"upgrade", "", "Populating", "Lamp,Chair"},
        {"export", "", "Populating", "Lamp,Chair"},
        {"execute_sql", "DELETE FROM Item WHERE ID = 1", "Populating", "Chair"},
        {"erase_datasets", "", "Initialized", ""},
        {"erase_database", "", "Not Created", kNoTable},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.operation);
        const CgiResult result =
            RunOp(step.operation, {{"datasource", dsn_}, {"sql_stmt", step.statement}});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_FALSE(Contains(result.output, kErrorLine)) << result.output;
        EXPECT_EQ(ShopState(dsn_), step.state);
        EXPECT_EQ(InWorkgroup("SELECT Name FROM Item ORDER BY ID"), step.items);
    }
    EXPECT_EQ(ReadFile(WgFile("Export/Item.csv")), "1,Lamp\r\n2,Chair\r\n");
}

KV_INSTANTIATE_BACKENDS(BareNameTest);

} // namespace
} // namespace kvtest
