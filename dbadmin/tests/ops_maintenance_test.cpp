// The maintenance steps through the real dbadmin program on SQLite and
// MariaDB: the initialised test before create_schema and init_db, the
// upgrade scripts statement by statement, dropping the tables, deleting
// their rows and running the administrator's statement.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops_test_util.h"

namespace kvtest {
namespace {

constexpr char kDatabaseError[] = "<b>Database Error: </b>";
constexpr char kErrorLine[] = "<BR><BR><P><FONT COLOR=#000000>";
constexpr char kUpgraded[] = "Upgraded the Korvane tables to the latest version successfully.";
constexpr char kUpgradeFailed[] = "An error occurred during the Upgrade operation.";

class MaintenanceTest : public OpsTest {
  protected:
    void SetUp() override {
        OpsTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Sql("CREATE TABLE Item (ID INT, Name VARCHAR(60))");
    }
    // The store row that upgrade and erase_datasets need.
    void AddStoreRow(const std::string& state) { AddVendry({{DataSourceText(dsn_), state}}); }
};

TEST_P(MaintenanceTest, InitialisedDatabaseRefusesCreation) {
    WriteWg("tables.csv", "1,Created,Schema,,,Export,\n");
    WriteWg("Schema/sqlserver/Created.csv", "0,ID,INT,PRIMARY KEY\n1,Name,VARCHAR(60),\n");
    Sql("CREATE TABLE Preferences (ID INT, DatabaseType VARCHAR(30))");
    const struct {
        const char* name;
        const char* operation;
        const char* registry; // SQL that sets up Registry, "" for none
        bool refused;
    } cases[] = {
        {"create_schema, Registry with a row", "create_schema", "INSERT INTO Registry VALUES ('k')",
         true},
        {"init_db, Registry with a row", "init_db", "INSERT INTO Registry VALUES ('k')", true},
        {"create_schema, empty Registry", "create_schema", "SELECT 1", false},
        {"init_db, no Registry", "init_db", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunSql(OdbcConfig::ConnectionString(dsn_), "DROP TABLE Registry");
        RunSql(OdbcConfig::ConnectionString(dsn_), "DROP TABLE Created");
        Sql("DELETE FROM Preferences");
        Sql("INSERT INTO Preferences VALUES (1, 'Before')");
        if (*c.registry) {
            Sql("CREATE TABLE Registry (RegKey VARCHAR(50))");
            Sql(c.registry);
        }
        const CgiResult result = RunOp(c.operation);
        EXPECT_EQ(result.exitStatus, c.refused ? 255 : 1) << result.output;
        EXPECT_EQ(Contains(result.output, "Database has already been initialized."), c.refused);
        EXPECT_EQ(TableExists("Created"), !c.refused);
        EXPECT_EQ(Column("SELECT DatabaseType FROM Preferences"),
                  std::vector<std::string>{c.refused ? "Before" : "SQL Server"});
    }
}

// Each step's own wording of the missing table file page: the schema engine
// and the export without a comma and with their code, the maintenance steps
// with a comma and nothing after the installation hint.
TEST_P(MaintenanceTest, MissingTableFilePageOfEachStep) {
    const std::string missing = WgFile("no<such>.csv");
    const std::string escapedPath = WgFile("no&lt;such&gt;.csv");
    const std::string engine =
        "Unable to locate or detected a problem with the database definition file:<p>";
    const std::string maintenance =
        "Unable to locate, or detected a problem with the database definition file:<p>";
    const std::string verify = "<p>Please verify that Korvane is correctly installed";
    AddStoreRow("Populating");
    const struct {
        const char* operation;
        std::string text;
    } cases[] = {
        {"create_schema", engine + escapedPath + verify + "<p><font size=-2>[0005]</font>"},
        {"export", engine + escapedPath + verify + "<p><font size=-2>[0003]</font>"},
        {"erase_database", maintenance + escapedPath + verify},
        {"erase_datasets", maintenance + escapedPath + verify},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const CgiResult result = RunOp(c.operation, {{"db_def_path", missing}});
        EXPECT_EQ(result.exitStatus, 255);
        EXPECT_EQ(CountOf(result.output, "Unable To Locate File"), 1u) << result.output;
        EXPECT_TRUE(Contains(result.output, c.text)) << result.output;
        EXPECT_FALSE(Contains(result.output, c.text + "<p><font")) << result.output;
    }
    EXPECT_TRUE(TableExists("Item"));
}

TEST_P(MaintenanceTest, UpgradeRunsEveryScriptStatementByStatement) {
    AddStoreRow("Initialized");
    // One table without a script, one whose schema folder is empty.
    WriteWg("tables.csv", "1,Item,,,,Export,Upgrade\\Item.sql\n"
                          "2,Other,,,,Export,\n"
                          "3,Later,,,,Export,Upgrade\\Later.sql\n");
    // Statements with a comma are quoted, as scripts must write them.
    WriteWg("Upgrade/Item.sql", "INSERT INTO Item (ID) VALUES (1)\n"
                                "\"INSERT INTO Item VALUES (2, 'Red, \"\"blue\"\"')\"\n"
                                "UPDATE Item SET Name = 'O''Neil' WHERE ID = 1\r\n"
                                "\"INSERT INTO Item\nVALUES (4, 'two lines')\"\n"
                                "\"INSERT INTO Item VALUES (5, 'no line end')\"");
    WriteWg("Upgrade/Later.sql", "INSERT INTO Item (ID) VALUES (6)\n");
    const CgiResult result = RunOp("upgrade");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_TRUE(Contains(result.output, kUpgraded));
    EXPECT_FALSE(Contains(result.output, kDatabaseError));
    EXPECT_EQ(Column("SELECT Name FROM Item ORDER BY ID"),
              (std::vector<std::string>{"O'Neil", "Red, \"blue\"", "two lines", "<null>"}));
    EXPECT_EQ(ShopState(DataSourceText(dsn_)), "Populating");
}

TEST_P(MaintenanceTest, UpgradeGoesOnAfterFailuresAndFails) {
    AddStoreRow("Populating");
    WriteWg("tables.csv", "1,Item,,,,Export,Upgrade\\Item.sql\n"
                          "2,Missing,,,,Export,Upgrade\\Missing.sql\n"
                          "3,Split,,,,Export,Upgrade\\Split.sql\n"
                          "4,Later,,,,Export,Upgrade\\Later.sql\n");
    WriteWg("Upgrade/Item.sql", "INSERT INTO Item (ID) VALUES (1)\n"
                                "INSERT INTO NoSuchTable (ID) VALUES (1)\n"
                                "INSERT INTO Item (ID) VALUES (2)\n");
    // A comma outside quotes splits the statement into two that fail.
    WriteWg("Upgrade/Split.sql", "INSERT INTO Item VALUES (9, 'x')\n");
    WriteWg("Upgrade/Later.sql", "INSERT INTO Item (ID) VALUES (3)\n");
    const CgiResult result = RunOp("upgrade");
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(CountOf(result.output, kDatabaseError), 1u + 1u + 2u) << result.output;
    EXPECT_EQ(CountOf(result.output, "Empty SQL Statement Error"), 1u);
    EXPECT_TRUE(Contains(result.output, "INSERT INTO NoSuchTable (ID) VALUES (1)"));
    EXPECT_EQ(CountOf(result.output, kUpgradeFailed), 1u);
    EXPECT_FALSE(Contains(result.output, kUpgraded));
    EXPECT_EQ(Column("SELECT ID FROM Item ORDER BY ID"), (std::vector<std::string>{"1", "2", "3"}));
    // A failed run records no state.
    EXPECT_EQ(ShopState(DataSourceText(dsn_)), "Populating");
}

TEST_P(MaintenanceTest, UpgradeScriptReadOnlyInPartFails) {
    AddStoreRow("Populating");
    WriteWg("tables.csv", "1,Item,,,,Export,Upgrade\\Item.sql\n");
    // The second statement is longer than a field may be: the reader stops
    // there, and the statements after it are never run.
    WriteWg("Upgrade/Item.sql", "INSERT INTO Item (ID) VALUES (1)\n"
                                "INSERT INTO Item (ID) VALUES (2)" +
                                    std::string(70000, ' ') +
                                    "x\n"
                                    "INSERT INTO Item (ID) VALUES (3)\n");
    const CgiResult result = RunOp("upgrade");
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(CountOf(result.output, kDatabaseError), 1u);
    EXPECT_TRUE(Contains(result.output, "could not be read to its end"));
    EXPECT_TRUE(Contains(result.output, kUpgradeFailed));
    EXPECT_EQ(Column("SELECT ID FROM Item"), std::vector<std::string>{"1"});
}

TEST_P(MaintenanceTest, DropTablesPassesOverMissingTablesOnMariaDbOnly) {
    Sql("CREATE TABLE Second (ID INT)");
    Sql("INSERT INTO Item VALUES (1, 'a')");
    WriteWg("tables.csv", "1,Item,Schema,,,Export,\n"
                          "2,Gone,Schema,,,Export,\n"
                          "3,Second,,,,Export,\n");
    const CgiResult result = RunOp("erase_database");
    EXPECT_FALSE(TableExists("Item"));
    EXPECT_FALSE(TableExists("Second"));
    if (backend() == Backend::MariaDb) {
        // "S0002", base table not found, is passed over without a word.
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_FALSE(Contains(result.output, kErrorLine));
        EXPECT_TRUE(Contains(result.output, "Deleted the Korvane tables successfully."));
    } else {
        // SQLite gives "S1000" for the missing table: reported, the run fails.
        EXPECT_EQ(result.exitStatus, 255);
        EXPECT_EQ(CountOf(result.output, kErrorLine), 1u);
        EXPECT_TRUE(Contains(result.output, "DROP TABLE Gone"));
    }
}

TEST_P(MaintenanceTest, DeleteTableDataEmptiesEveryTable) {
    AddStoreRow("Populating");
    Sql("CREATE TABLE Second (ID INT)");
    Sql("INSERT INTO Item VALUES (1, 'a')");
    Sql("INSERT INTO Second VALUES (2)");
    WriteWg("tables.csv", "1,Item,Schema,,,Export,\n"
                          "2,Second,,,,Export,\n");
    const CgiResult result = RunOp("erase_datasets");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_TRUE(Contains(result.output, "Deleted the datasets in the latest version of the "
                                        "Korvane database successfully."));
    EXPECT_TRUE(Column("SELECT ID FROM Item").empty());
    EXPECT_TRUE(Column("SELECT ID FROM Second").empty());
    EXPECT_EQ(ShopState(DataSourceText(dsn_)), "Initialized");
}

TEST_P(MaintenanceTest, DeleteTableDataReportsAMissingTableOnEveryDbms) {
    AddStoreRow("Populating");
    Sql("INSERT INTO Item VALUES (1, 'a')");
    WriteWg("tables.csv", "1,Gone,Schema,,,Export,\n"
                          "2,Item,Schema,,,Export,\n");
    const CgiResult result = RunOp("erase_datasets");
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_EQ(CountOf(result.output, kErrorLine), 1u);
    EXPECT_TRUE(Contains(result.output, "DELETE FROM Gone;"));
    EXPECT_TRUE(Column("SELECT ID FROM Item").empty());
    EXPECT_EQ(ShopState(DataSourceText(dsn_)), "Populating");
}

TEST_P(MaintenanceTest, ExecuteSqlRunsTheStatementAsGiven) {
    Sql("INSERT INTO Item VALUES (1, 'hidden-value')");
    const struct {
        const char* name;
        const char* statement;
        bool succeeds;
    } cases[] = {
        {"query with rows", "SELECT * FROM Item", true},
        {"query without rows", "SELECT * FROM Item WHERE ID = 99", false},
        {"empty statement", "", false},
        {"statement without result", "UPDATE Item SET Name = 'it''s' WHERE ID = 1", true},
        {"bad statement", "SELEKT 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CgiResult result = RunOp("execute_sql", {{"sql_stmt", c.statement}});
        EXPECT_EQ(result.exitStatus, c.succeeds ? 1 : 255) << result.output;
        EXPECT_EQ(Contains(result.output, "SQL statement executed successfully."), c.succeeds);
        EXPECT_EQ(CountOf(result.output, kErrorLine), c.succeeds ? 0u : 1u);
        // No row is shown.
        EXPECT_FALSE(Contains(result.output, "hidden-value"));
    }
    EXPECT_EQ(Column("SELECT Name FROM Item"), std::vector<std::string>{"it's"});
}

KV_INSTANTIATE_BACKENDS(MaintenanceTest);

} // namespace
} // namespace kvtest
