// Loading of the table and column definition files: well-formed files, every
// way a line can be malformed with the line its syntax error names, the
// records' texts, Next's walk, and the auto-increment type test.
#include <vector>

#include <gtest/gtest.h>

#include "files/definition_files.h"
#include "files_test_util.h"

namespace {

using dbadmin::ColumnDef;
using dbadmin::ColumnDefList;
using dbadmin::TableDef;
using dbadmin::TableDefList;

using DefinitionFilesTest = kvtest::FilesTest;

const std::string kTableLine = "1,Issues,schema,init,data,export,upgrade\\issues.sql\n";

// The syntax-error text for line on path, as the page shows it.
std::string SyntaxError(int line, const std::string& escapedPath) {
    return "<font face='verdana,arial' size=1><b>Syntax error:</b> Line " + std::to_string(line) +
           ": Expected a newline, instead found a token : " + escapedPath + "\n<p></font>\n";
}

struct LoadCase {
    const char* name;
    std::string content;
    int result;
    size_t records; // loaded before the load ended
    int errorLine;  // the line the syntax error names; -1 for no text
};

TEST_F(DefinitionFilesTest, TableFileLoadsOrFailsAtTheRightLine) {
    const std::vector<LoadCase> cases = {
        {"three lines", kTableLine + kTableLine + kTableLine, 1, 3, -1},
        {"empty file", "", 1, 0, -1},
        {"CR LF line ends", "1,a,b,c,d,e,f\r\n2,a,b,c,d,e,f\r\n", 1, 2, -1},
        {"quoted fields", "1,\"Iss,ues\",\"\",c,d,e,\"f\"\n", 1, 1, -1},
        {"empty fields", "1,T,,,,,\n", 1, 1, -1},
        {"eighth field on the third line", kTableLine + kTableLine + "3,a,b,c,d,e,f,g\n", 0, 2, 2},
        {"last line without line end", kTableLine + "2,a,b,c,d,e,f", 0, 1, 1},
        {"last line of one field without line end", kTableLine + "2", 1, 1, -1},
        {"empty line in between", kTableLine + "\n" + kTableLine, 0, 1, 2},
        {"empty line at the end", kTableLine + kTableLine + "\n", 0, 2, 3},
        // Found at the line end where the fourth field is due, once that
        // line end has been counted.
        {"three fields", kTableLine + "2,a,b\n" + kTableLine, 0, 1, 2},
        {"unclosed quote", kTableLine + "2,\"a,b,c,d,e,f\n" + kTableLine, 0, 1, 1},
        {"Ctrl-Z inside a record", kTableLine + "2,a,b\x1a,c,d,e,f\n", 0, 1, 1},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::PageCapture page;
        std::string path = File("tables.csv", c.content);
        TableDefList list;
        EXPECT_EQ(list.Load(path), c.result);
        EXPECT_EQ(list.Records().size(), c.records);
        EXPECT_EQ(page.Text(), c.errorLine < 0 ? "" : SyntaxError(c.errorLine, path));
    }
}

TEST_F(DefinitionFilesTest, ColumnFileLoadsOrFailsAtTheRightLine) {
    const std::vector<LoadCase> cases = {
        {"four fields", "0,Id,INT IDENTITY,PRIMARY KEY\n1,Name,VARCHAR(50),NOT NULL\n", 1, 2, -1},
        {"three fields then more lines", "0,Id,INT\n1,Name,VARCHAR(50),NOT NULL\n2,X,MEMO\n", 1, 3,
         -1},
        {"empty fourth field", "0,Id,INT,\n1,Name,TEXT,\n", 1, 2, -1},
        {"empty file", "", 1, 0, -1},
        {"fifth field", "0,Id,INT\n1,Name,TEXT,NOT NULL,x\n", 0, 1, 1},
        {"two fields", "0,Id,INT\n1,Name\n2,X,INT\n", 0, 1, 2},
        {"last line of four fields without line end", "0,Id,INT\n1,Name,TEXT,NOT NULL", 0, 1, 1},
        {"last line of three fields without line end", "0,Id,INT\n1,Name,TEXT", 0, 1, 1},
        {"last line of one field without line end", "0,Id,INT\n1", 1, 1, -1},
        {"empty line", "0,Id,INT\n\n1,Name,TEXT\n", 0, 1, 2},
        {"empty line at the end", "0,Id,INT\n\n", 0, 1, 2},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::PageCapture page;
        std::string path = File("Issues.csv", c.content);
        ColumnDefList list;
        EXPECT_EQ(list.Load(path), c.result);
        EXPECT_EQ(list.Records().size(), c.records);
        EXPECT_EQ(page.Text(), c.errorLine < 0 ? "" : SyntaxError(c.errorLine, path));
    }
}

TEST_F(DefinitionFilesTest, TableRecordsKeepFileOrderAndTexts) {
    std::string path = File("tables.csv", "  12,Issues,schema,init,data,export,up\\i.sql\n"
                                          "-3,\"Bob's\",O'Hare,,,,\n"
                                          "x,Last,s,i,d,e,u\n"
                                          "99999999999,Big,s,i,d,e,u\n");
    TableDefList list;
    ASSERT_EQ(list.Load(path), 1);

    const std::vector<TableDef> expected = {
        {12, "Issues", "schema", "init", "data", "export", "up\\i.sql"},
        {-3, "Bob''s", "O''Hare", "", "", "", ""},
        {0, "Last", "s", "i", "d", "e", "u"},
        {2147483647, "Big", "s", "i", "d", "e", "u"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        TableDef record;
        ASSERT_EQ(list.Next(record), 1);
        EXPECT_EQ(record.id, expected[i].id);
        EXPECT_EQ(record.tableName, expected[i].tableName);
        EXPECT_EQ(record.schemaFolder, expected[i].schemaFolder);
        EXPECT_EQ(record.initDataFolder, expected[i].initDataFolder);
        EXPECT_EQ(record.dataFolder, expected[i].dataFolder);
        EXPECT_EQ(record.exportFolder, expected[i].exportFolder);
        EXPECT_EQ(record.upgradeScript, expected[i].upgradeScript);
        record.tableName = "changed"; // a copy: the list keeps its own
    }
    TableDef after;
    EXPECT_EQ(list.Next(after), 0);
    EXPECT_EQ(list.Next(after), 0);
    EXPECT_EQ(list.Records()[0].tableName, "Issues");
}

TEST_F(DefinitionFilesTest, ColumnRecordsKeepFileOrderAndTexts) {
    std::string path = File("Issues.csv", "0,Id,AUTOINCREMENT,PRIMARY KEY\n"
                                          "1,Title,VARCHAR(50)\n"
                                          "2,Who's,\"DECIMAL(10,2)\",DEFAULT 'x'\n");
    ColumnDefList list;
    ASSERT_EQ(list.Load(path), 1);
    const std::vector<ColumnDef> expected = {
        {0, "Id", "AUTOINCREMENT", "PRIMARY KEY"},
        {1, "Title", "VARCHAR(50)", ""},
        {2, "Who''s", "DECIMAL(10,2)", "DEFAULT ''x''"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        ColumnDef record;
        ASSERT_EQ(list.Next(record), 1);
        EXPECT_EQ(record.position, expected[i].position);
        EXPECT_EQ(record.columnName, expected[i].columnName);
        EXPECT_EQ(record.sqlType, expected[i].sqlType);
        EXPECT_EQ(record.constraint, expected[i].constraint);
    }
    ColumnDef after;
    EXPECT_EQ(list.Next(after), 0);
}

TEST_F(DefinitionFilesTest, MissingFilesFailSilently) {
    TableDefList tables;
    EXPECT_EQ(tables.Load(dir_ / "none.csv"), 0);
    ColumnDefList columns;
    EXPECT_EQ(columns.Load(dir_ / "none.csv"), 0);
    EXPECT_EQ(page_.Text(), "");
}

TEST_F(DefinitionFilesTest, SyntaxErrorEscapesThePath) {
    std::string path = File("a&b<i>.csv", "1,a\n");
    ColumnDefList list;
    EXPECT_EQ(list.Load(path), 0);
    std::string escaped = dir_.Path() + "/a&amp;b&lt;i&gt;.csv";
    EXPECT_EQ(page_.Text(), SyntaxError(1, escaped));
}

TEST_F(DefinitionFilesTest, OverlongFieldFailsTheLoad) {
    // Even as the first field of a record, where a real end of the file
    // would be a complete load.
    std::string big(dbadmin::CsvReader::MaxFieldChars + 1, 'x');
    struct OverlongCase {
        const char* name;
        std::string content;
        int errorLine;
    };
    const std::vector<OverlongCase> cases = {
        {"first field", kTableLine + big + ",a,b,c,d,e,f\n", 1},
        {"table name", kTableLine + kTableLine + "3," + big + ",b,c,d,e,f\n", 2},
    };
    for (const OverlongCase& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::PageCapture page;
        std::string path = File("tables.csv", c.content);
        TableDefList tables;
        EXPECT_EQ(tables.Load(path), 0);
        EXPECT_EQ(page.Text(), SyntaxError(c.errorLine, path));
    }

    std::string path = File("Issues.csv", "0,Id,INT\n" + big + ",Name,TEXT\n");
    ColumnDefList columns;
    EXPECT_EQ(columns.Load(path), 0);
    EXPECT_EQ(page_.Text(), SyntaxError(1, path));
}

TEST(IsAutoIncrementTypeTest, WholeWordsInAnyCase) {
    struct TypeCase {
        const char* type;
        bool expected;
    };
    const TypeCase cases[] = {
        {"AUTOINCREMENT", true},
        {"autoincrement", true},
        {"AutoIncrement", true},
        {"INT IDENTITY", true},
        {"int identity", true},
        {"Int IdEnTiTy", true},
        {"INT", false},
        {"IDENTITY", false},
        {"INT IDENTITY(1,1)", false},
        {" AUTOINCREMENT", false},
        {"AUTOINCREMENT ", false},
        {"INT  IDENTITY", false},
        {"BIGINT IDENTITY", false},
        {"", false},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(dbadmin::IsAutoIncrementType(c.type), c.expected);
    }
}

} // namespace
