// SQL literals of CSV values by type text, the national prefix, the number
// grammar, the empty-numeric error and its page, the progress images over a
// run, the VALUES and SET lists, and the data file slot.
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "files/sql_literals.h"
#include "files_test_util.h"
#include "request/cgi_request.h"
#include "run_state.h"

namespace {

using dbadmin::ColumnDef;
using dbadmin::CsvReader;

using SqlLiteralsTest = kvtest::FilesTest;

const char kIllegalNull[] = "Illegal NULL value for numeric field in input CSV file. Please "
                            "correct this problem and try again.";

struct LiteralCase {
    const char* type;
    const char* value;
    const char* expected;
};

TEST_F(SqlLiteralsTest, FormByTypeText) {
    const LiteralCase cases[] = {
        // text
        {"VARCHAR(50)", "abc", "'abc'"},
        {"NVARCHAR(20)", "O''Hare", "'O''Hare'"},
        {"LONG VARCHAR", "x", "'x'"},
        {"LONGTEXT", "x", "'x'"},
        {"MEMO", "x", "'x'"},
        {"TEXT", "", "''"},
        {"CHAR INT", "7", "'7'"}, // CHAR is tested first
        // number
        {"INTEGER", "12", "12"},
        {"BIGINT", "-3", "-3"},
        {"FLOAT", "-3.5", "-3.5"},
        {"NUMBER(10)", ".5", ".5"},
        {"DOUBLE", "1E10", "1E10"},
        {"LONG", "+2.e-7", "+2.e-7"},
        {"LONG RAW", "5", "5"},
        {"AUTOINCREMENT", "4", "4"},
        {"int identity", "4", "4"},
        // date
        {"DATE", "2001-02-03", "{ts '2001-02-03'}"},
        {"DATETIME", "2001-02-03 04:05:06", "{ts '2001-02-03 04:05:06'}"},
        {"TIMESTAMP", "x", "{ts 'x'}"},
        {"DATE", "", "NULL"},
        // none
        {"varchar(50)", "abc", ""},
        {"BIT", "1", ""},
        {"REAL", "1.5", ""},
        {"DECIMAL(10,2)", "1.5", ""},
        {"NUMERIC(10)", "1", ""},
        {"", "1", ""},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.value);
        EXPECT_EQ(dbadmin::FormatSqlValue(c.value, c.type), c.expected);
        EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);
        EXPECT_FALSE(dbadmin::CurrentRun().NumericNullFlag);
    }
}

TEST_F(SqlLiteralsTest, OnlyNumbersGoUnquoted) {
    const LiteralCase cases[] = {
        {"INTEGER", "0", "0"},
        {"INTEGER", "007", "007"},
        {"FLOAT", "1.", "1."},
        {"FLOAT", "-.5e+3", "-.5e+3"},
        {"FLOAT", "1e5", "1e5"},
        {"INTEGER", "1 2", "'1 2'"},
        {"INTEGER", "1;DROP TABLE x", "'1;DROP TABLE x'"},
        {"INTEGER", "1''", "'1'''"},
        {"INTEGER", "12a", "'12a'"},
        {"INTEGER", "0x1F", "'0x1F'"},
        {"FLOAT", "1.2.3", "'1.2.3'"},
        {"FLOAT", ".", "'.'"},
        {"FLOAT", "-", "'-'"},
        {"FLOAT", "+-1", "'+-1'"},
        {"FLOAT", "1E", "'1E'"},
        {"FLOAT", "1E+", "'1E+'"},
        {"FLOAT", "E5", "'E5'"},
        {"FLOAT", "1E5.5", "'1E5.5'"},
        {"FLOAT", "1E5 ", "'1E5 '"},
        {"FLOAT", " 1", "' 1'"},
        {"INTEGER", "NULL", "'NULL'"},
        {"INTEGER", "1--", "'1--'"},
    };
    for (const LiteralCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.value);
        EXPECT_EQ(dbadmin::FormatSqlValue(c.value, c.type), c.expected);
        EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);
    }
}

TEST_F(SqlLiteralsTest, EmptyNumberIsNullWithTheError) {
    const char* types[] = {"INTEGER", "FLOAT", "NUMBER(5)", "AUTOINCREMENT", "LONG"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        dbadmin::ResetRun();
        dbadmin::CurrentRun().CsvErrorText = "old text";
        EXPECT_EQ(dbadmin::FormatSqlValue("", type), "NULL");
        EXPECT_TRUE(dbadmin::CurrentRun().ErrorFlag);
        EXPECT_TRUE(dbadmin::CurrentRun().NumericNullFlag);
        EXPECT_EQ(dbadmin::CurrentRun().CsvErrorText, kIllegalNull);
    }
    EXPECT_EQ(page_.Text(), "");
}

TEST_F(SqlLiteralsTest, NationalPrefixForSqlServerUtf8Text) {
    struct PrefixCase {
        const char* db;
        const char* charset;
        const char* type;
        const char* value;
        const char* expected;
    };
    const PrefixCase cases[] = {
        {"SQLSERVER", "utf-8", "NVARCHAR(10)", "x", "N'x'"},
        {"sqlserver", "UTF-8", "MEMO", "", "N''"},
        {"SqlServer", "Utf-8", "TEXT", "y", "N'y'"},
        {"sqlserver", "UTF-8", "INTEGER", "a b", "N'a b'"}, // a non-number as text
        {"sqlserver", "UTF-8", "INTEGER", "5", "5"},
        {"sqlserver", "UTF-8", "DATETIME", "2001-01-01", "{ts '2001-01-01'}"},
        {"access", "UTF-8", "VARCHAR(5)", "x", "'x'"},
        {"sqlserver", "ISO-8859-1", "VARCHAR(5)", "x", "'x'"},
        {"sqlserver", "UTF8", "VARCHAR(5)", "x", "'x'"},
        {"sqlserver ", "UTF-8", "VARCHAR(5)", "x", "'x'"},
        {"", "", "VARCHAR(5)", "x", "'x'"},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(std::string(c.db) + " / " + c.charset + " / " + c.type);
        dbadmin::CurrentRun().Settings.db = c.db;
        dbadmin::CurrentRun().Settings.charset = c.charset;
        EXPECT_EQ(dbadmin::FormatSqlValue(c.value, c.type), c.expected);
    }
}

size_t CountImages(const std::string& page) {
    size_t count = 0;
    for (size_t at = page.find("statusbar.gif"); at != std::string::npos;
         at = page.find("statusbar.gif", at + 1))
        ++count;
    return count;
}

TEST_F(SqlLiteralsTest, ProgressImageEvery4500ValuesOverTheRun) {
    dbadmin::CurrentRun().Settings.image_dir = "/img";
    // Values counted through every entry point, across "tables".
    for (int i = 1; i < 4500; ++i) {
        std::string list;
        bool first = true;
        if (i % 3 == 0)
            dbadmin::AppendInsertValue(list, "1", "INTEGER", first);
        else if (i % 3 == 1)
            dbadmin::AppendSetAssignment(list, "x", "TEXT", "c", first);
        else
            dbadmin::FormatSqlValue("", "DATE");
    }
    EXPECT_EQ(CountImages(page_.Text()), 0u);
    dbadmin::FormatSqlValue("1", "INTEGER");
    EXPECT_EQ(CountImages(page_.Text()), 1u);
    EXPECT_EQ(dbadmin::CurrentRun().ProgressCounter, 0);

    // Auto-increment values are not counted.
    std::string list;
    bool first = true;
    for (int i = 0; i < 100; ++i)
        dbadmin::AppendInsertValue(list, "1", "AUTOINCREMENT", first);
    EXPECT_EQ(dbadmin::CurrentRun().ProgressCounter, 0);

    for (int i = 0; i < 4499; ++i)
        dbadmin::FormatSqlValue("1", "INTEGER");
    EXPECT_EQ(CountImages(page_.Text()), 1u);
    dbadmin::FormatSqlValue("1", "INTEGER");
    EXPECT_EQ(CountImages(page_.Text()), 2u);
}

TEST_F(SqlLiteralsTest, HideBarYesWritesNoImageButCounts) {
    struct HideCase {
        const char* hideBar;
        size_t images;
    };
    const HideCase cases[] = {{"yes", 0}, {"YES", 1}, {"yes ", 1}, {"", 1}, {"no", 1}};
    for (const HideCase& c : cases) {
        SCOPED_TRACE(std::string("hide_bar '") + c.hideBar + "'");
        kvtest::PageCapture page;
        dbadmin::ResetRun();
        dbadmin::CurrentRun().Settings.hide_bar = c.hideBar;
        for (int i = 0; i < 4500; ++i)
            dbadmin::FormatSqlValue("1", "INTEGER");
        EXPECT_EQ(CountImages(page.Text()), c.images);
        EXPECT_EQ(dbadmin::CurrentRun().ProgressCounter, 0);
    }
}

TEST_F(SqlLiteralsTest, InsertAndSetLists) {
    struct Item {
        const char* value;
        const char* type;
        const char* column;
    };
    const Item row[] = {
        {"1", "AUTOINCREMENT", "Id"}, {"7", "INTEGER", "Qty"},      {"ab", "VARCHAR(9)", "Name"},
        {"", "DATE", "Due"},          {"2", "int identity", "Seq"},
    };
    std::string values = "INSERT INTO T VALUES (";
    std::string sets = "UPDATE T SET ";
    bool valuesFirst = true;
    bool setsFirst = true;
    for (const Item& item : row) {
        dbadmin::AppendInsertValue(values, item.value, item.type, valuesFirst);
        dbadmin::AppendSetAssignment(sets, item.value, item.type, item.column, setsFirst);
    }
    EXPECT_EQ(values, "INSERT INTO T VALUES (7, 'ab', NULL");
    EXPECT_EQ(sets, "UPDATE T SET Qty=7, Name='ab', Due=NULL");
    EXPECT_FALSE(valuesFirst);
    EXPECT_FALSE(setsFirst);

    // Only auto-increment values: nothing added, first stays set.
    std::string list;
    bool first = true;
    dbadmin::AppendInsertValue(list, "1", "AutoIncrement", first);
    dbadmin::AppendSetAssignment(list, "1", "INT IDENTITY", "Id", first);
    EXPECT_EQ(list, "");
    EXPECT_TRUE(first);
    EXPECT_EQ(dbadmin::CurrentRun().ProgressCounter, 6);
}

TEST_F(SqlLiteralsTest, ReportCsvErrorShowsMessageAndPosition) {
    std::string path = File("data&1.csv", "a,b\nc,,d\n");
    CsvReader reader(path, true);
    dbadmin::TokenStatus status;
    for (int i = 0; i < 5; ++i)
        reader.NextToken(status); // a b / c and the empty value
    ASSERT_EQ(reader.LineCount(), 1);

    ColumnDef column{4, "Qty<1>", "INTEGER", ""};
    std::string list;
    bool first = true;
    dbadmin::AppendInsertValue(list, "", column.sqlType, first);
    EXPECT_EQ(list, "NULL");
    EXPECT_EQ(dbadmin::ReportCsvError(path, reader, column), -1);

    std::string page = page_.Text();
    std::string expectedText = std::string(kIllegalNull) + "<p>" + dir_.Path() +
                               "/data&amp;1.csv line 1 column 5 (Qty&lt;1&gt;)";
    EXPECT_NE(page.find("Invalid CSV File Syntax"), std::string::npos);
    EXPECT_NE(page.find(expectedText + "<BR><BR><FORM>"), std::string::npos) << page;
    EXPECT_EQ(dbadmin::CurrentRun().CsvErrorText, "");
    EXPECT_TRUE(dbadmin::CurrentRun().ErrorFlag);
    EXPECT_TRUE(dbadmin::CurrentRun().NumericNullFlag);
}

TEST_F(SqlLiteralsTest, ReportCsvErrorNeedsBothFlags) {
    CsvReader reader(File("d.csv", "1\n"), true);
    ColumnDef column{0, "Id", "INTEGER", ""};
    struct FlagCase {
        const char* name;
        bool errorFlag;
        bool numericNull;
    };
    const FlagCase cases[] = {
        {"neither", false, false},
        {"only ErrorFlag, from a failed statement", true, false},
        {"only NumericNullFlag, from an earlier step", false, true},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        dbadmin::CurrentRun().ErrorFlag = c.errorFlag;
        dbadmin::CurrentRun().NumericNullFlag = c.numericNull;
        dbadmin::CurrentRun().CsvErrorText = "pending";
        EXPECT_EQ(dbadmin::ReportCsvError("d.csv", reader, column), 0);
        EXPECT_EQ(dbadmin::CurrentRun().CsvErrorText, "pending");
    }
    EXPECT_EQ(page_.Text(), "");
}

TEST_F(SqlLiteralsTest, ReportCsvErrorKeepsALongNameWhole) {
    CsvReader reader(File("d.csv", "1\n"), true);
    ColumnDef column{2147483647, std::string(5000, 'n'), "INTEGER", ""};
    dbadmin::FormatSqlValue("", "INTEGER");
    EXPECT_EQ(dbadmin::ReportCsvError("d.csv", reader, column), -1);
    EXPECT_NE(page_.Text().find("d.csv line 0 column 2147483648 (" + std::string(5000, 'n') + ")"),
              std::string::npos);
}

size_t OpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(SqlLiteralsTest, OpenDataFileReplacesTheSlotsReader) {
    std::string first = File("first.csv", "1,'a'\n");
    std::string second = File("second.csv", "2\n");
    const size_t before = OpenDescriptors();

    std::unique_ptr<CsvReader> slot;
    EXPECT_TRUE(dbadmin::OpenDataFile(slot, first));
    EXPECT_EQ(OpenDescriptors(), before + 1);
    EXPECT_EQ(slot->Path(), first);
    dbadmin::TokenStatus status;
    slot->NextToken(status); // the second reader must start afresh

    EXPECT_TRUE(dbadmin::OpenDataFile(slot, second));
    EXPECT_EQ(OpenDescriptors(), before + 1); // the first file is closed
    EXPECT_EQ(kvtest::Transcript(*slot), "<2>/$");

    EXPECT_TRUE(dbadmin::OpenDataFile(slot, first));
    EXPECT_EQ(kvtest::Transcript(*slot), "<1><''a''>/$"); // apostrophes doubled

    EXPECT_FALSE(dbadmin::OpenDataFile(slot, dir_ / "missing.csv"));
    EXPECT_EQ(OpenDescriptors(), before);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(kvtest::Transcript(*slot), "#");
    slot.reset();
    EXPECT_EQ(page_.Text(), "");
    EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);
}

// A second run in one process starts as the first did: the pending CSV
// error, the flags, the progress count and the request are gone.
TEST_F(SqlLiteralsTest, ResetRunStartsTheNextRunFresh) {
    CsvReader reader(File("d.csv", "1\n"), true);
    ColumnDef column{0, "Id", "INTEGER", ""};
    auto request = std::make_unique<dbadmin::CgiRequest>("hide_bar=no", nullptr, nullptr);
    dbadmin::ReadFormFields();
    for (int i = 0; i < 4499; ++i)
        dbadmin::FormatSqlValue("1", "INTEGER");
    dbadmin::FormatSqlValue("", "INTEGER");
    EXPECT_EQ(CountImages(page_.Text()), 1u);
    dbadmin::CurrentRun().LastQuery = "SELECT earlier";

    dbadmin::ResetRun();
    EXPECT_EQ(dbadmin::CurrentRun().CurrentRequest, nullptr);
    EXPECT_EQ(dbadmin::GetFormFieldCopy("hide_bar"), "");
    EXPECT_EQ(dbadmin::CurrentRun().Settings.hide_bar, "");
    EXPECT_EQ(dbadmin::CurrentRun().LastQuery, "");
    EXPECT_FALSE(dbadmin::CurrentRun().ErrorFlag);
    EXPECT_EQ(dbadmin::ReportCsvError("d.csv", reader, column), 0);
    for (int i = 0; i < 4499; ++i)
        dbadmin::FormatSqlValue("1", "INTEGER");
    EXPECT_EQ(CountImages(page_.Text()), 1u);
    dbadmin::FormatSqlValue("1", "INTEGER");
    EXPECT_EQ(CountImages(page_.Text()), 2u);
    // The old request goes without touching the new run.
    dbadmin::CgiRequest next("hide_bar=yes", nullptr, nullptr);
    request.reset();
    EXPECT_EQ(dbadmin::CurrentRun().CurrentRequest, &next);
}

} // namespace
