// The schema and data engine through the real dbadmin program, run as the
// web server runs it, on SQLite and on MariaDB: create_schema, init_db,
// import with and without overwrite, the invalid-value stop, missing
// definition files, the store registry refusal. Every case writes its own
// small workgroup and reads the database back afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/cgi_run.h"
#include "support/dbadmin_request.h"
#include "support/odbc_setup.h"
#include <kvtest/temp_dir.h>

namespace {

using kvtest::Backend;
using kvtest::CgiResult;
using kvtest::FormFields;
using kvtest::OdbcConfig;
using kvtest::SqlResult;

constexpr int kExitFailure = 255; // -1 as a Linux parent sees it
constexpr const char kErrorLineStart[] = "<BR><BR><P><FONT COLOR=#000000>";

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A workgroup folder of one test and the requests run against it.
class Workgroup {
  public:
    std::string Path() const { return dir_.Path() + "/"; }
    std::string TableFile() const { return dir_ / "tables.csv"; }
    void Tables(const std::string& lines) { kvtest::WriteFile(TableFile(), lines); }
    void Columns(const std::string& table, const std::string& lines,
                 const std::string& db = "sqlserver") {
        kvtest::WriteFile(dir_ / ("Schema/" + db + "/" + table + ".csv"), lines);
    }
    void Data(const std::string& table, const std::string& lines) {
        kvtest::WriteFile(dir_ / ("Data/" + table + ".csv"), lines);
    }
    void Init(const std::string& table, const std::string& version, const std::string& lines) {
        kvtest::WriteFile(dir_ / ("Init/" + version + "/" + table + ".csv"), lines);
    }
    // The Windows paths the engine forms.
    std::string ColumnPath(const std::string& table, const std::string& db = "sqlserver") const {
        return Path() + "Schema\\" + db + "\\" + table + ".csv";
    }
    std::string DataPath(const std::string& table) const {
        return Path() + "Data\\" + table + ".csv";
    }

    CgiResult Run(const OdbcConfig& config, const std::string& keyword,
                  const std::string& datasource, FormFields extra = {}) const {
        kvtest::CgiRequest request = kvtest::DbadminRequest({{"importer_function", keyword},
                                                             {"datasource", datasource},
                                                             {"db", "sqlserver"},
                                                             {"kv_version", "5.0"},
                                                             {"charset", "windows-1252"},
                                                             {"hide_bar", "yes"},
                                                             {"wg_path", Path()},
                                                             {"db_def_path", TableFile()}},
                                                            work_.Path(), machine_.Path(), config);
        for (auto& field : extra) {
            bool replaced = false;
            for (auto& existing : request.fields) {
                if (existing.first == field.first) {
                    existing.second = field.second;
                    replaced = true;
                }
            }
            if (!replaced) {
                request.fields.push_back(field);
            }
        }
        return kvtest::RunDbadmin(request);
    }

  private:
    kvtest::TempDir dir_{"kvwg"};
    kvtest::TempDir machine_{"kvmachine"};
    kvtest::TempDir work_{"kvcgi"};
};

// The values of a result as rows of texts, NULL as "<null>".
std::vector<std::vector<std::string>> Texts(const SqlResult& result) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : result.rows) {
        std::vector<std::string> texts;
        for (const auto& value : row) {
            texts.push_back(value ? *value : "<null>");
        }
        rows.push_back(texts);
    }
    return rows;
}

bool TableExists(const std::string& dsn, const std::string& table) {
    return kvtest::RunSql(OdbcConfig::ConnectionString(dsn), "SELECT * FROM " + table).ok;
}

class EngineRun : public kvtest::BackendTest {
  protected:
    CgiResult Run(const std::string& keyword, FormFields extra = {}) {
        return wg_.Run(config_, keyword, OdbcConfig::ConnectionString(dsn_), std::move(extra));
    }
    // Rows of a query; an empty list with the failure noted when it fails.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) { return Texts(Sql(sql)); }
    bool TableExists(const std::string& table) { return ::TableExists(dsn_, table); }
    // Registry with a row: the database counts as initialised, so import
    // does not create the tables again.
    void MarkInitialised() {
        Sql("CREATE TABLE Registry (RegKey VARCHAR(50), RegValue VARCHAR(50))");
        Sql("INSERT INTO Registry (RegKey, RegValue) VALUES ('SchemaVersion', '5.0')");
    }

    Workgroup wg_;
};

const char kItemColumns[] = "0,ID,INT,PRIMARY KEY\n1,Title,VARCHAR(400),\n2,Estimate,FLOAT,\n"
                            "3,Opened,DATETIME,\n";

TEST_P(EngineRun, CreateSchemaCreatesListedTablesWithSchemaFolder) {
    wg_.Tables("1,Item,Schema,,,Export,\n2,Note,Schema,,,Export,\n3,Later,,Init,Data,Export,\n");
    wg_.Columns("Item", kItemColumns);
    wg_.Columns("Note", "0,ItemID,INT,\n1,Body,VARCHAR(100)\n");
    wg_.Data("Later", "1,2\n"); // no schema folder: never read

    CgiResult result = Run("create_schema");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_NE(result.output.find("Created the Korvane database schema successfully."),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find(kErrorLineStart), std::string::npos) << result.output;
    EXPECT_TRUE(TableExists("Item"));
    EXPECT_TRUE(TableExists("Note"));
    EXPECT_FALSE(TableExists("Later"));
    // The key clause made ID the primary key.
    Sql("INSERT INTO Item (ID, Title, Estimate, Opened) VALUES (1, 'a', 1, NULL)");
    EXPECT_FALSE(kvtest::RunSql(OdbcConfig::ConnectionString(dsn_),
                                "INSERT INTO Item (ID, Title, Estimate, Opened) "
                                "VALUES (1, 'b', 2, NULL)")
                     .ok);
}

TEST_P(EngineRun, CreateSchemaPassesOverAnExistingTableOnMariaDb) {
    if (backend() != Backend::MariaDb) {
        GTEST_SKIP() << "SQLite reports an existing table as S1000, not S0001";
    }
    Sql("CREATE TABLE Item (ID INT, Title VARCHAR(10))");
    Sql("INSERT INTO Item (ID, Title) VALUES (7, 'kept')");
    wg_.Tables("1,Item,Schema,,,Export,\n2,Note,Schema,,,Export,\n");
    wg_.Columns("Item", kItemColumns);
    wg_.Columns("Note", "0,ItemID,INT,\n");

    CgiResult result = Run("create_schema");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(result.output.find(kErrorLineStart), std::string::npos) << result.output;
    EXPECT_EQ(Rows("SELECT ID, Title FROM Item"),
              (std::vector<std::vector<std::string>>{{"7", "kept"}}));
    EXPECT_TRUE(TableExists("Note"));
}

TEST_P(EngineRun, InitDbLoadsTheDataOfItsVersion) {
    wg_.Tables("1,Item,Schema,Init,,Export,\n");
    wg_.Columns("Item", kItemColumns);
    wg_.Init("Item", "5.0", "1,\"Current, with comma\",1.5,2026-01-02 03:04:05\n2,Plain,2.5,\n");
    wg_.Init("Item", "4.0", "9,Old version,1,2020-01-01 00:00:00\n");

    CgiResult result = Run("init_db");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_NE(result.output.find("Initialized the Korvane tables successfully."), std::string::npos)
        << result.output;
    EXPECT_EQ(Rows("SELECT ID, Title, Estimate, Opened FROM Item ORDER BY ID"),
              (std::vector<std::vector<std::string>>{
                  {"1", "Current, with comma", "1.5", "2026-01-02 03:04:05"},
                  {"2", "Plain", "2.5", "<null>"}}));
}

TEST_P(EngineRun, ImportCreatesTablesAndStoresValuesAsWritten) {
    const std::string longText(300, 'x');
    wg_.Tables("1,Item,Schema,,Data,Export,\n");
    wg_.Columns("Item", kItemColumns);
    wg_.Data("Item", "1,\"He said \"\"stop\"\", then left\",2.5,2026-03-01 09:30:00\n"
                     "2,O'Brien's report,-0.25,\n"
                     "3,\"Line one\r\nLine two\",1.5,2026-03-02 10:00:00\r\n"
                     "4," +
                         longText +
                         ",3.5,2026-03-03 11:00:00\n"
                         "5,No line break after it,1.25,2026-03-04 12:00:00");

    CgiResult result = Run("import");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_NE(result.output.find("Initialized and populated the Korvane tables successfully."),
              std::string::npos)
        << result.output;
    EXPECT_EQ(Rows("SELECT ID, Title, Estimate, Opened FROM Item ORDER BY ID"),
              (std::vector<std::vector<std::string>>{
                  {"1", "He said \"stop\", then left", "2.5", "2026-03-01 09:30:00"},
                  {"2", "O'Brien's report", "-0.25", "<null>"},
                  {"3", "Line one\nLine two", "1.5", "2026-03-02 10:00:00"},
                  {"4", longText, "3.5", "2026-03-03 11:00:00"},
                  {"5", "No line break after it", "1.25", "2026-03-04 12:00:00"}}));
}

TEST_P(EngineRun, LastLineWithoutLineBreakIsLoadedInEveryPass) {
    const struct {
        const char* name;
        const char* keyword;
        bool overwrite;    // rows 1 and 2 stored before, overwrite on
        bool initialData;  // the file is the initial data, else the import data
        const char* lines; // the data file, its last line without a line break
    } cases[] = {
        {"initial data", "init_db", false, true, "1,one,1.5,\n2,two,2.5,2026-01-02 03:04:05"},
        {"import", "import", false, false, "1,one,1.5,\r\n2,two,2.5,2026-01-02 03:04:05"},
        {"import, last value empty", "import", false, false,
         "1,one,1.5,2026-01-02 03:04:05\n2,two,2.5,"},
        {"import with overwrite", "import", true, false,
         "1,one,1.5,\n2,two,2.5,2026-01-02 03:04:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::RunSql(OdbcConfig::ConnectionString(dsn_), "DROP TABLE Item");
        kvtest::RunSql(OdbcConfig::ConnectionString(dsn_), "DROP TABLE Registry");
        if (c.overwrite) {
            MarkInitialised();
            Sql("CREATE TABLE Item (ID INT, Title VARCHAR(400), Estimate FLOAT, Opened DATETIME)");
            Sql("INSERT INTO Item (ID, Title, Estimate, Opened) VALUES (1, 'old', 0, NULL)");
            Sql("INSERT INTO Item (ID, Title, Estimate, Opened) VALUES (2, 'old', 0, NULL)");
        }
        Workgroup wg;
        wg.Tables("1,Item,Schema,Init,Data,Export,\n");
        wg.Columns("Item", kItemColumns);
        if (c.initialData)
            wg.Init("Item", "5.0", c.lines);
        else
            wg.Data("Item", c.lines);

        FormFields extra;
        if (c.overwrite)
            extra.emplace_back("importer_overwrite", "Yes");
        CgiResult result = wg.Run(config_, c.keyword, OdbcConfig::ConnectionString(dsn_), extra);
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_EQ(result.output.find(kErrorLineStart), std::string::npos) << result.output;
        const bool lastEmpty = std::string(c.lines).back() == ',';
        EXPECT_EQ(Rows("SELECT ID, Title, Estimate, Opened FROM Item ORDER BY ID"),
                  (std::vector<std::vector<std::string>>{
                      {"1", "one", "1.5", lastEmpty ? "2026-01-02 03:04:05" : "<null>"},
                      {"2", "two", "2.5", lastEmpty ? "<null>" : "2026-01-02 03:04:05"}}));
    }
}

TEST_P(EngineRun, SurplusValuesStartASecondRow) {
    wg_.Tables("1,Item,Schema,,Data,Export,\n");
    wg_.Columns("Item", kItemColumns);
    // Six values for four columns: the first four make a row when the
    // columns run out, the last two a second row that lacks values.
    wg_.Data("Item", "1,first,1.5,,9,second\n2,next,2.5,\n");

    CgiResult result = Run("import");
    EXPECT_EQ(result.exitStatus, kExitFailure) << result.output;
    EXPECT_NE(result.output.find(kErrorLineStart), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(Escaped("INSERT INTO Item (ID,Title,Estimate,Opened) VALUES (9, "
                                         "'second')")),
              std::string::npos)
        << result.output;
    // The failed statement does not stop the run: both full rows are kept.
    EXPECT_EQ(Rows("SELECT ID, Title, Estimate, Opened FROM Item ORDER BY ID"),
              (std::vector<std::vector<std::string>>{{"1", "first", "1.5", "<null>"},
                                                     {"2", "next", "2.5", "<null>"}}));
}

TEST_P(EngineRun, ImportWithOverwriteUpdatesExistingKeysAndInsertsTheOthersOnce) {
    MarkInitialised();
    // No primary key in the database: a second insert of a key would show.
    Sql("CREATE TABLE Item (ID INT, Title VARCHAR(400), Estimate FLOAT, Opened DATETIME)");
    Sql("INSERT INTO Item (ID, Title, Estimate, Opened) VALUES (1, 'old one', 1.5, NULL)");
    Sql("INSERT INTO Item (ID, Title, Estimate, Opened) VALUES (2, 'old two', 2.5, NULL)");
    wg_.Tables("1,Item,Schema,,Data,Export,\n");
    wg_.Columns("Item", kItemColumns);
    wg_.Data("Item", "1,new one,10.5,2026-05-01 00:00:00\n3,'new' three,30.5,\n");

    CgiResult result = Run("import", {{"importer_overwrite", "Yes"}});
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(result.output.find(kErrorLineStart), std::string::npos) << result.output;
    EXPECT_EQ(
        Rows("SELECT ID, Title, Estimate, Opened FROM Item ORDER BY ID"),
        (std::vector<std::vector<std::string>>{{"1", "new one", "10.5", "2026-05-01 00:00:00"},
                                               {"2", "old two", "2.5", "<null>"},
                                               {"3", "'new' three", "30.5", "<null>"}}));
}

TEST_P(EngineRun, ImportWithoutOverwriteKeepsTheStoredRow) {
    MarkInitialised();
    Sql("CREATE TABLE Item (ID INT PRIMARY KEY, Title VARCHAR(400), Estimate FLOAT, "
        "Opened DATETIME)");
    Sql("INSERT INTO Item (ID, Title, Estimate, Opened) VALUES (1, 'old one', 1.5, NULL)");
    wg_.Tables("1,Item,Schema,,Data,Export,\n");
    wg_.Columns("Item", kItemColumns);
    wg_.Data("Item", "1,changed,9.5,\n2,second,2.5,\n");

    // "yes" in lower case is no overwrite.
    CgiResult result = Run("import", {{"importer_overwrite", "yes"}});
    if (backend() == Backend::MariaDb) {
        // The duplicate key fails with 23000, which passes silently.
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_EQ(result.output.find(kErrorLineStart), std::string::npos) << result.output;
    } else {
        // SQLite reports the duplicate as S1000: written, and the run fails.
        EXPECT_EQ(result.exitStatus, kExitFailure) << result.output;
        EXPECT_NE(result.output.find(kErrorLineStart), std::string::npos) << result.output;
    }
    EXPECT_EQ(Rows("SELECT ID, Title FROM Item ORDER BY ID"),
              (std::vector<std::vector<std::string>>{{"1", "old one"}, {"2", "second"}}));
}

TEST_P(EngineRun, EmptyNumericValueInThirdTableRollsBackThatTableOnly) {
    wg_.Tables("1,First,Schema,,Data,Export,\n2,Second,Schema,,Data,Export,\n"
               "3,Third,Schema,,Data,Export,\n");
    for (const char* table : {"First", "Second", "Third"}) {
        wg_.Columns(table, "0,ID,INT,PRIMARY KEY\n1,Qty,INT,\n");
    }
    wg_.Data("First", "1,10\n2,20\n");
    wg_.Data("Second", "1,30\n");
    wg_.Data("Third", "1,40\n2,\n3,50\n");

    CgiResult result = Run("import");
    EXPECT_EQ(result.exitStatus, kExitFailure) << result.output;
    EXPECT_NE(result.output.find("Invalid CSV File Syntax"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Illegal NULL value for numeric field in input CSV file. Please "
                                 "correct this problem and try again.<p>" +
                                 Escaped(wg_.DataPath("Third")) + " line 1 column 2 (Qty)"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("successfully"), std::string::npos) << result.output;
    EXPECT_EQ(Rows("SELECT ID, Qty FROM First ORDER BY ID"),
              (std::vector<std::vector<std::string>>{{"1", "10"}, {"2", "20"}}));
    EXPECT_EQ(Rows("SELECT ID, Qty FROM Second"),
              (std::vector<std::vector<std::string>>{{"1", "30"}}));
    // MariaDB commits at CREATE TABLE, SQLite rolls the table back with its rows.
    SqlResult third = kvtest::RunSql(OdbcConfig::ConnectionString(dsn_), "SELECT * FROM Third");
    EXPECT_TRUE(!third.ok || third.rows.empty()) << third.rows.size() << " rows kept";
}

TEST_P(EngineRun, MissingOrMalformedDefinitionFilesStopTheRun) {
    struct Case {
        const char* name;
        const char* keyword;
        const char* tables; // nullptr: no table file
        bool columnFile;
        const char* code;
        bool columnPathShown;
    };
    const Case cases[] = {
        {"no table file", "import", nullptr, true, "[0005]", false},
        {"malformed table file", "create_schema", "1,Item,Schema,,,Export,,extra\n", true, "[0005]",
         false},
        {"no column file", "import", "1,Item,Schema,,Data,Export,\n", false, "[0006]", true},
        {"no column file on upgrade", "upgrade", "1,Item,Schema,,Data,Export,\n", false, "[0006]",
         true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Workgroup wg;
        if (row.tables) {
            wg.Tables(row.tables);
        }
        if (row.columnFile) {
            wg.Columns("Item", kItemColumns);
        }
        wg.Data("Item", "1,a,1,\n");
        CgiResult result = wg.Run(config_, row.keyword, OdbcConfig::ConnectionString(dsn_));
        EXPECT_EQ(result.exitStatus, kExitFailure) << result.output;
        EXPECT_NE(result.output.find("Unable To Locate File"), std::string::npos) << result.output;
        const std::string path = row.columnPathShown ? wg.ColumnPath("Item") : wg.TableFile();
        EXPECT_NE(result.output.find("Unable to locate or detected a problem with the database "
                                     "definition file:<p>" +
                                     Escaped(path) +
                                     "<p>Please verify that Korvane is correctly "
                                     "installed<p><font size=-2>" +
                                     row.code + "</font>"),
                  std::string::npos)
            << result.output;
        EXPECT_FALSE(TableExists("Item"));
    }
}

TEST_P(EngineRun, UpgradeChecksTheFilesAndSendsNoStatement) {
    wg_.Tables("1,Item,Schema,,Data,Export,\n");
    wg_.Columns("Item", kItemColumns);
    wg_.Data("Item", "1,a,1,\n");
    CgiResult result = Run("upgrade");
    EXPECT_EQ(result.output.find("Unable To Locate File"), std::string::npos) << result.output;
    EXPECT_FALSE(TableExists("Item"));
}

TEST_P(EngineRun, UnusableFilesAreRefusedWithAPage) {
    // A column file without columns cannot take the values of its data file.
    wg_.Tables("1,Empty,Schema,,Data,Export,\n");
    wg_.Columns("Empty", "");
    wg_.Data("Empty", "1,2\n");
    CgiResult result = Run("import");
    EXPECT_EQ(result.exitStatus, kExitFailure) << result.output;
    EXPECT_NE(result.output.find("lists no column"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(Escaped(wg_.DataPath("Empty")) + " line 0"), std::string::npos)
        << result.output;

    // A field longer than the reader takes: the rows before it are not kept.
    Workgroup longField;
    longField.Tables("1,Notes,Schema,,Data,Export,\n");
    longField.Columns("Notes", "0,ID,INT,PRIMARY KEY\n1,Note,TEXT,\n");
    longField.Data("Notes", "1,short\n2," + std::string(67584, 'x') + "\n3,after\n");
    result = longField.Run(config_, "import", OdbcConfig::ConnectionString(dsn_));
    EXPECT_EQ(result.exitStatus, kExitFailure) << result.output.substr(0, 2000);
    EXPECT_NE(result.output.find("could not be read to its end"), std::string::npos)
        << result.output.substr(0, 2000);
    SqlResult kept = kvtest::RunSql(OdbcConfig::ConnectionString(dsn_), "SELECT * FROM Notes");
    EXPECT_TRUE(!kept.ok || kept.rows.empty()) << kept.rows.size() << " rows kept";

    // A path longer than the reader can hold.
    Workgroup deep;
    const std::string folder(520, 'f');
    deep.Tables("1,Item," + folder + ",,,Export,\n");
    result = deep.Run(config_, "create_schema", OdbcConfig::ConnectionString(dsn_));
    EXPECT_EQ(result.exitStatus, kExitFailure) << result.output;
    EXPECT_NE(result.output.find("Path Too Long"), std::string::npos) << result.output;
    EXPECT_FALSE(TableExists("Item"));
}

KV_INSTANTIATE_BACKENDS(EngineRun);

// Requests for the store registry itself: refused once its Substitution
// table holds a row.
class EngineStoreRegistry : public kvtest::BackendTest {};

TEST_P(EngineStoreRegistry, RefusedOnlyWhenSubstitutionHoldsARow) {
    struct Case {
        const char* name;
        std::vector<std::string> setup;
        bool refused;
    };
    const Case cases[] = {
        {"substitution with a row",
         {"CREATE TABLE Substitution (Token VARCHAR(20))",
          "INSERT INTO Substitution (Token) VALUES ('x')"},
         true},
        {"empty substitution", {"CREATE TABLE Substitution (Token VARCHAR(20))"}, false},
        {"no substitution table", {}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        OdbcConfig config;
        const std::string dsn = config.AddSource(backend(), "Vendry_Info");
        ASSERT_FALSE(dsn.empty());
        for (const std::string& sql : row.setup) {
            ASSERT_TRUE(kvtest::RunSql(OdbcConfig::ConnectionString(dsn), sql).ok) << sql;
        }
        Workgroup wg;
        wg.Tables("1,Shop_Info,Schema,,,Export,\n");
        wg.Columns("Shop_Info", "0,Shop_DSN,VARCHAR(64),PRIMARY KEY\n1,DB_State,VARCHAR(20),\n");

        CgiResult result = wg.Run(config, "create_schema", "Vendry_Info");
        const bool created = TableExists(dsn, "Shop_Info");
        if (row.refused) {
            EXPECT_EQ(result.exitStatus, kExitFailure) << result.output;
            EXPECT_NE(result.output.find("Tendrel Marketkeeper"), std::string::npos)
                << result.output;
            EXPECT_NE(result.output.find("Tendrel Vendry has already been previously created."),
                      std::string::npos)
                << result.output;
            EXPECT_FALSE(created);
        } else {
            EXPECT_EQ(result.exitStatus, 1) << result.output;
            EXPECT_EQ(result.output.find("Tendrel Vendry"), std::string::npos) << result.output;
            EXPECT_TRUE(created) << result.output;
        }
    }
}

KV_INSTANTIATE_BACKENDS(EngineStoreRegistry);

// The CREATE TABLE text on every DBMS kind, through the test driver that
// poses as that DBMS; SQLite keeps the text as it was sent.
TEST(EngineDbmsKinds, CreateTextFollowsTheTypeRules) {
    struct Case {
        const char* name;
        const char* dbmsName;
        const char* db;
        const char* charset;
        const char* columns;
        const char* expected;
    };
    const char item[] = "0,ItemID,AUTOINCREMENT,PRIMARY KEY\n1,Title,VARCHAR(300),\n"
                        "2,Qty,INT,NOT NULL\n";
    const Case cases[] = {
        {"sql server", "Microsoft SQL Server", "sqlserver", "windows-1252", item,
         "CREATE TABLE Item (ItemID INT IDENTITY,Title TEXT,Qty INT CONSTRAINT ItemQty NOT "
         "NULL, CONSTRAINT Itemprimary_key PRIMARY KEY (ItemID))"},
        {"sql server utf-8", "Microsoft SQL Server", "sqlserver", "utf-8", item,
         "CREATE TABLE Item (ItemID INT IDENTITY,Title NTEXT,Qty INT CONSTRAINT ItemQty NOT "
         "NULL, CONSTRAINT Itemprimary_key PRIMARY KEY (ItemID))"},
        // SQLite knows no AUTOINCREMENT type: the Access row leaves it out.
        {"access", "ACCESS", "access", "UTF-8",
         "0,ID,INT,PRIMARY KEY\n1,Title,VARCHAR(256),\n2,Short,VARCHAR(255),\n",
         "CREATE TABLE Item (ID INT,Title MEMO,Short VARCHAR(255), CONSTRAINT Itemprimary_key "
         "PRIMARY KEY (ID))"},
        {"sybase", "Sybase SQL Anywhere", "sybase", "UTF-8", item,
         "CREATE TABLE Item (ItemID INT IDENTITY,Title VARCHAR(300),Qty INT CONSTRAINT ItemQty "
         "NOT NULL, CONSTRAINT Itemprimary_key PRIMARY KEY (ItemID))"},
        {"oracle utf-8", "Oracle", "oracle", "UTF-8",
         "0,ID,NUMBER(10),PRIMARY KEY\n1,Name,VARCHAR2(100),\n2,Body,VARCHAR2(2000),\n",
         "CREATE TABLE Item (ID NUMBER(10),Name VARCHAR2(300),Body VARCHAR2(4000), CONSTRAINT "
         "Itemprimary_key PRIMARY KEY (ID))"},
        {"oracle lite utf-8", "Oracle", "oraclelite", "UTF-8",
         "0,ID,NUMBER(10),PRIMARY KEY\n1,Name,VARCHAR2(100),\n",
         "CREATE TABLE Item (ID NUMBER(10),Name VARCHAR2(100), CONSTRAINT Itemprimary_key "
         "PRIMARY KEY (ID))"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        OdbcConfig config;
        kvtest::TestDriverOptions options;
        options.dbmsName = row.dbmsName;
        options.dbmsStates = true;
        std::string dsn = config.AddTestDriverSource("kvdrv", options);
        Workgroup wg;
        wg.Tables("1,Item,Schema,,,Export,\n");
        wg.Columns("Item", row.columns, row.db);
        CgiResult result = wg.Run(config, "create_schema", OdbcConfig::ConnectionString(dsn),
                                  {{"db", row.db}, {"charset", row.charset}});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        SqlResult sql = kvtest::RunSql(OdbcConfig::ConnectionString(dsn),
                                       "SELECT sql FROM sqlite_master WHERE name = 'Item'");
        ASSERT_TRUE(sql.ok) << sql.error;
        ASSERT_EQ(sql.rows.size(), 1u);
        EXPECT_EQ(sql.rows[0][0].value_or("<null>"), row.expected);
    }
}

} // namespace
