// The export through the real dbadmin program on SQLite and MariaDB: the
// bytes of the export files (CR LF line ends, quoting, stand-ins for missing
// values, the columns of the column definition file), empty tables leaving
// no file, folders created level by level, the stops of a missing column
// definition file and of a folder that cannot be made, and an export read
// back by the import into a fresh database.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ops_test_util.h"

namespace kvtest {
namespace {

constexpr char kItemColumns[] = "0,ItemID,INT,PRIMARY KEY\n"
                                "1,Name,VARCHAR(60),\n"
                                "2,Price,DOUBLE,\n"
                                "3,Missing,INT,\n"
                                "4,Note,VARCHAR(10),\n"
                                "5,Added,DATE,\n"
                                "6,Qty,INT,\n";

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class ExportTest : public OpsTest {
  protected:
    void SetUp() override {
        OpsTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        Sql("CREATE TABLE Item (ItemID INT PRIMARY KEY, Name VARCHAR(60), Price DOUBLE, "
            "Added DATE, Qty INT, Hidden VARCHAR(10))");
        WriteWg("Schema/sqlserver/Item.csv", kItemColumns);
    }

    void InsertItems() {
        Sql("INSERT INTO Item VALUES (1, 'Lamp', 2.5, '2003-09-05', 3, 'h')");
        Sql("INSERT INTO Item VALUES (2, 'Red, blue', NULL, NULL, NULL, 'h')");
        Sql("INSERT INTO Item VALUES (3, '   ', 0.25, NULL, 0, NULL)");
        Sql("INSERT INTO Item VALUES (4, 'say \"hi\"', NULL, NULL, 7, NULL)");
        Sql("INSERT INTO Item VALUES (5, 'a \"b\", c', NULL, NULL, NULL, NULL)");
        Sql("INSERT INTO Item VALUES (6, 'one\ntwo', NULL, NULL, NULL, NULL)");
        Sql("INSERT INTO Item VALUES (7, 'cr\rx', NULL, NULL, NULL, NULL)");
        Sql("INSERT INTO Item VALUES (8, NULL, NULL, NULL, NULL, NULL)");
    }

    // The file that the import would read back, exactly.
    static std::string ExpectedItems() {
        return "1,Lamp,2.5,0,,2003-09-05,3\r\n"
               "2,\"Red, blue\",,0,,,0\r\n"
               "3,\"   \",0.25,0,,,0\r\n"
               "4,say \"hi\",,0,,,7\r\n"
               "5,\"a \"\"b\"\", c\",,0,,,0\r\n"
               "6,\"one\r\ntwo\",,0,,,0\r\n"
               "7,\"cr\rx\",,0,,,0\r\n"
               "8,,,0,,,0\r\n";
    }
};

TEST_P(ExportTest, WritesEveryRowWithCrLfAndQuoting) {
    InsertItems();
    WriteWg("tables.csv", "1,Item,Schema,,,Export,\n");
    const CgiResult result = RunOp("export");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_TRUE(Contains(result.output, "Exported the Korvane tables successfully"));
    EXPECT_EQ(ReadFile(WgFile("Export/Item.csv")), ExpectedItems());
}

TEST_P(ExportTest, EmptyTableLeavesNoFileAndReplacesOldOne) {
    Sql("INSERT INTO Item VALUES (1, 'Lamp', 2.5, '2003-09-05', 3, 'h')");
    Sql("CREATE TABLE Empty (ID INT)");
    WriteWg("Schema/sqlserver/Empty.csv", "0,ID,INT,\n");
    WriteWg("Export/Empty.csv", "9\r\n");
    WriteWg("Export/Item.csv", "an older, longer export file\r\nwith two lines\r\n");
    // A table without rows needs no column definition file either.
    Sql("CREATE TABLE Ghost (ID INT)");
    WriteWg("tables.csv", "1,Empty,Schema,,,Export,\n"
                          "2,Ghost,Schema,,,Export,\n"
                          "3,Item,Schema,,,Export,\n");
    const CgiResult result = RunOp("export");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_FALSE(FileExists(WgFile("Export/Empty.csv")));
    EXPECT_FALSE(FileExists(WgFile("Export/Ghost.csv")));
    EXPECT_EQ(ReadFile(WgFile("Export/Item.csv")), "1,Lamp,2.5,0,,2003-09-05,3\r\n");
}

TEST_P(ExportTest, CreatesExportFoldersLevelByLevel) {
    Sql("INSERT INTO Item VALUES (1, 'Lamp', 2.5, '2003-09-05', 3, 'h')");
    WriteWg("tables.csv", "1,Item,Schema,,,Out\\Deep,\n");
    const CgiResult result = RunOp("export");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_TRUE(IsDirectory(WgFile("Out")));
    EXPECT_TRUE(IsDirectory(WgFile("Out/Deep")));
    EXPECT_EQ(ReadFile(WgFile("Out/Deep/Item.csv")), "1,Lamp,2.5,0,,2003-09-05,3\r\n");
}

TEST_P(ExportTest, ColumnFileLookedForBelowWgPathWhenSchemaFolderEmpty) {
    Sql("INSERT INTO Item VALUES (1, 'Lamp', 2.5, '2003-09-05', 3, 'h')");
    WriteWg("sqlserver/Item.csv", "0,ItemID,INT,\n1,Name,VARCHAR(60),\n");
    WriteWg("tables.csv", "1,Item,,,,Export,\n");
    const CgiResult result = RunOp("export");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(ReadFile(WgFile("Export/Item.csv")), "1,Lamp\r\n");
}

TEST_P(ExportTest, MissingColumnFileStopsOnlyATableWithRows) {
    InsertItems();
    Sql("CREATE TABLE Orphan (ID INT)");
    Sql("INSERT INTO Orphan VALUES (5)");
    Sql("CREATE TABLE Later (ID INT)");
    Sql("INSERT INTO Later VALUES (6)");
    WriteWg("Schema/sqlserver/Later.csv", "0,ID,INT,\n");
    WriteWg("tables.csv", "1,Item,Schema,,,Export,\n"
                          "2,Orphan,Schema,,,Export,\n"
                          "3,Later,Schema,,,Export,\n");
    const CgiResult result = RunOp("export");
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_TRUE(Contains(result.output, "Unable To Locate File"));
    EXPECT_TRUE(Contains(result.output, "<p><font size=-2>[0004]</font>"));
    EXPECT_TRUE(Contains(result.output, "Orphan.csv"));
    EXPECT_FALSE(Contains(result.output, "Exported the Korvane tables successfully"));
    // The earlier table is complete, the failing one empty, the later one
    // never reached.
    EXPECT_EQ(ReadFile(WgFile("Export/Item.csv")), ExpectedItems());
    EXPECT_TRUE(FileExists(WgFile("Export/Orphan.csv")));
    EXPECT_EQ(ReadFile(WgFile("Export/Orphan.csv")), "");
    EXPECT_FALSE(FileExists(WgFile("Export/Later.csv")));
}

TEST_P(ExportTest, FailedQueryIsReportedAndTheExportGoesOn) {
    Sql("INSERT INTO Item VALUES (1, 'Lamp', 2.5, '2003-09-05', 3, 'h')");
    WriteWg("tables.csv", "1,NoSuchTable,Schema,,,Export,\n"
                          "2,Item,Schema,,,Export,\n");
    const CgiResult result = RunOp("export");
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_TRUE(Contains(result.output, "<BR><BR><P><FONT COLOR=#000000>"));
    EXPECT_TRUE(Contains(result.output, "SELECT * FROM NoSuchTable"));
    EXPECT_FALSE(FileExists(WgFile("Export/NoSuchTable.csv")));
    EXPECT_EQ(ReadFile(WgFile("Export/Item.csv")), "1,Lamp,2.5,0,,2003-09-05,3\r\n");
}

TEST_P(ExportTest, StopsWhereTheRunCannotGoOn) {
    Sql("INSERT INTO Item VALUES (1, 'Lamp', 2.5, '2003-09-05', 3, 'h')");
    const struct {
        const char* name;
        std::string tables; // tables.csv, "" for none
        FormFields fields;
        std::string text;
    } cases[] = {
        {"no table definition file", "", {}, "<p><font size=-2>[0003]</font>"},
        {"no connection",
         "1,Item,Schema,,,Export,\n",
         {{"datasource", "DSN=kvtest_nowhere"}},
         "Korvane ODBC connection failed.<br>"},
        {"export folder blocked by a file",
         "1,Item,Schema,,,Blocked\\Export,\n",
         {},
         "Insufficient privileges for creating &quot;Export&quot; folder. <BR>Unable to export "
         "data."},
        {"disk full", "1,Item,Schema,,,Full,\n", {}, "Unable to write the export file:<p>"},
        {"export path too long",
         "1,Item,Schema,,," + std::string(1100, 'x') + ",\n",
         {},
         "The path of an export file is longer than 1023 characters"},
    };
    WriteWg("Blocked", "a file, not a folder");
    // Every write to this export file fails.
    std::filesystem::create_directories(WgFile("Full"));
    std::filesystem::create_symlink("/dev/full", WgFile("Full/Item.csv"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(WgFile("tables.csv").c_str());
        if (!c.tables.empty())
            WriteWg("tables.csv", c.tables);
        const CgiResult result = RunOp("export", c.fields);
        EXPECT_EQ(result.exitStatus, 255);
        EXPECT_TRUE(Contains(result.output, c.text)) << result.output;
        EXPECT_FALSE(Contains(result.output, "Exported the Korvane tables successfully"));
    }
    // The cut-off file is not left behind.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(WgFile("Full/Item.csv"))));
}

// An export file that cannot be created is no success: the file and the
// system's reason are on the page, the run fails, and the other tables are
// exported all the same.
TEST_P(ExportTest, FileThatCannotBeCreatedFailsOnlyItsTable) {
    Sql("INSERT INTO Item VALUES (1, 'Lamp', 2.5, '2003-09-05', 3, 'h')");
    Sql("CREATE TABLE Other (ID INT)");
    Sql("INSERT INTO Other VALUES (7)");
    WriteWg("Schema/sqlserver/Other.csv", "0,ID,INT,\n");
    WriteWg("tables.csv", "1,Item,Schema,,,Blocked,\n2,Other,Schema,,,Export,\n");
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        void (*block)(const std::string& folder);
        const char* reason;
    } cases[] = {
        {"read-only folder",
         [](const std::string& folder) {
             fs::create_directories(folder);
             fs::permissions(
                 folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                 fs::perm_options::remove);
         },
         "Permission denied"},
        {"a folder in the file's place",
         [](const std::string& folder) { fs::create_directories(folder + "/Item.csv"); },
         "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string blocked = WgFile("Blocked");
        if (fs::exists(blocked))
            fs::permissions(blocked, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(blocked);
        fs::remove_all(WgFile("Export"));
        c.block(blocked);

        const CgiResult result = RunOp("export");

        fs::permissions(blocked, fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(result.exitStatus, 255) << result.output;
        EXPECT_EQ(CountOf(result.output, "<BR><BR><P><FONT COLOR=#000000>"), 1u) << result.output;
        EXPECT_TRUE(Contains(result.output, "Unable to create the export file " + WgPath() +
                                                "Blocked\\Item.csv: " + c.reason))
            << result.output;
        EXPECT_FALSE(Contains(result.output, "Exported the Korvane tables successfully"));
        EXPECT_EQ(ReadFile(WgFile("Export/Other.csv")), "7\r\n");
    }
}

TEST_P(ExportTest, ImportOfTheExportGivesTheSameRows) {
    InsertItems();
    // A text that starts with a double quote, then rows after it.
    Sql("INSERT INTO Item VALUES (9, '\"ab', 1.0, NULL, 1, NULL)");
    Sql("INSERT INTO Item VALUES (10, ' \"x\" y', 1.0, NULL, 1, NULL)");
    Sql("INSERT INTO Item VALUES (11, 'last', 1.0, NULL, 1, NULL)");
    // An empty DOUBLE field is refused by the import, so every row gets a
    // price here.
    Sql("UPDATE Item SET Price = ItemID * 1.5 WHERE Price IS NULL");
    // The column file lists the table's own columns; the import reads the
    // export folder.
    WriteWg("Schema/sqlserver/Item.csv", "0,ItemID,INT,PRIMARY KEY\n"
                                         "1,Name,VARCHAR(60),\n"
                                         "2,Price,DOUBLE,\n"
                                         "3,Added,DATE,\n"
                                         "4,Qty,INT,\n"
                                         "5,Hidden,VARCHAR(10),\n");
    WriteWg("tables.csv", "1,Item,Schema,,Export,Export,\n");
    const CgiResult exported = RunOp("export");
    ASSERT_EQ(exported.exitStatus, 1) << exported.output;

    const std::string copy =
        config_.AddSource(backend(), std::string("kvtest_copy_") + BackendName(backend()));
    ASSERT_FALSE(copy.empty());
    const CgiResult imported = RunOp("import", {{"datasource", DataSourceText(copy)}});
    ASSERT_EQ(imported.exitStatus, 1) << imported.output;

    // Empty numbers come back as 0 (the export writes 0 for them); the rest
    // as it was.
    const std::string query = "SELECT ItemID, Name, Price, Added, COALESCE(Qty, 0), Hidden "
                              "FROM Item ORDER BY ItemID";
    const SqlResult original = Sql(query);
    const SqlResult readBack = RunSql(OdbcConfig::ConnectionString(copy), query);
    ASSERT_TRUE(readBack.ok) << readBack.error;
    ASSERT_EQ(readBack.rows.size(), original.rows.size());
    for (size_t row = 0; row < original.rows.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        for (size_t column = 0; column < original.rows[row].size(); ++column) {
            SCOPED_TRACE("column " + original.columns[column]);
            // An empty text and NULL are one value in an export file.
            EXPECT_EQ(original.rows[row][column].value_or(""),
                      readBack.rows[row][column].value_or(""));
        }
    }
}

// On a connection whose DBMS is SQL Server a lone blank reads as an empty
// value, so it is written as an empty field, or 0 in a numeric column.
TEST_P(ExportTest, SqlServerReadsALoneBlankAsEmpty) {
    if (backend() != Backend::Sqlite)
        GTEST_SKIP() << "the test driver wraps SQLite";
    TestDriverOptions options;
    options.dbmsName = "Microsoft SQL Server";
    options.dbmsStates = true;
    const std::string server = config_.AddTestDriverSource("kvtest_ops_mssql", options);
    const std::string connection = OdbcConfig::ConnectionString(server);
    for (const char* sql :
         {"CREATE TABLE Item (ID INT, Code VARCHAR(5), Name VARCHAR(5))",
          "INSERT INTO Item VALUES (1, ' ', ' ')", "CREATE TABLE Empty (ID INT)"}) {
        ASSERT_TRUE(RunSql(connection, sql).ok) << sql;
    }
    WriteWg("Schema/sqlserver/Item.csv", "0,ID,INT,\n1,Code,INT,\n2,Name,VARCHAR(5),\n");
    WriteWg("tables.csv", "1,Empty,Schema,,,Export,\n2,Item,Schema,,,Export,\n");
    const CgiResult result = RunOp("export", {{"datasource", DataSourceText(server)}});
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(ReadFile(WgFile("Export/Item.csv")), "1,0,\r\n");
    EXPECT_FALSE(FileExists(WgFile("Export/Empty.csv")));
}

// A value that cannot be read is no empty value: that table's file is not
// left behind, the failure is on the page and the run fails, and the export
// goes on with the next table.
TEST_P(ExportTest, FailedReadRemovesThatTablesFileAndFailsTheRun) {
    if (backend() != Backend::Sqlite)
        GTEST_SKIP() << "the test driver wraps SQLite";
    TestDriverOptions options;
    options.failGetData = "2";
    const std::string source = config_.AddTestDriverSource("kvtest_ops_badread", options);
    const std::string connection = OdbcConfig::ConnectionString(source);
    for (const char* sql :
         {"CREATE TABLE Broken (ID INT, Name VARCHAR(5))", "INSERT INTO Broken VALUES (1, 'a')",
          "CREATE TABLE Fine (ID INT)", "INSERT INTO Fine VALUES (7)"}) {
        ASSERT_TRUE(RunSql(connection, sql).ok) << sql;
    }
    WriteWg("Schema/sqlserver/Broken.csv", "0,ID,INT,\n1,Name,VARCHAR(5),\n");
    WriteWg("Schema/sqlserver/Fine.csv", "0,ID,INT,\n");
    WriteWg("tables.csv", "1,Broken,Schema,,,Export,\n2,Fine,Schema,,,Export,\n");
    const CgiResult result = RunOp("export", {{"datasource", DataSourceText(source)}});
    EXPECT_EQ(result.exitStatus, 255) << result.output;
    EXPECT_TRUE(Contains(result.output, "HDB0016")) << result.output;
    EXPECT_FALSE(Contains(result.output, "Exported the Korvane tables successfully"));
    EXPECT_FALSE(FileExists(WgFile("Export/Broken.csv")));
    EXPECT_EQ(ReadFile(WgFile("Export/Fine.csv")), "7\r\n");
}

KV_INSTANTIATE_BACKENDS(ExportTest);

} // namespace
} // namespace kvtest
