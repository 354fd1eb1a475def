// Statements on SQLite and MariaDB: values by name, rows, NULLs, statements
// without a result set and bad input; through the test driver the fetch
// policy of each DBMS kind (which columns SQLGetData reads, in which order),
// SQL Server's lone blank, display sizes of every sort and the truncation
// note beside the working directory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "db/data_source.h"
#include "db/error_report.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "run_state.h"
#include "support/odbc_setup.h"
#include <kvtest/temp_dir.h>
#include <kvwin/text_file.h>

namespace dbadmin {
namespace {

using kvtest::Backend;

std::string ValueOr(const std::string* value, const char* none = "<none>") {
    return value ? *value : none;
}

class StatementTest : public kvtest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("CREATE TABLE items (id INTEGER PRIMARY KEY, db_state VARCHAR(20), note VARCHAR(20))");
        Sql("INSERT INTO items VALUES (1, 'created', NULL)");
        Sql("INSERT INTO items VALUES (2, 'populated', ' ')");
        Sql("INSERT INTO items VALUES (3, 'imported', 'x')");
        source_ = std::make_unique<DataSource>(connection_, "", "", environment_, true);
    }
    void TearDown() override { source_.reset(); }

    OdbcEnvironment environment_;
    std::unique_ptr<DataSource> source_;
};

TEST_P(StatementTest, ReadsRowsByNameIgnoringCase) {
    Statement statement(*source_, "SELECT id, db_state, note FROM items ORDER BY id");
    ASSERT_EQ(statement.GetError(), "");
    EXPECT_EQ(statement.ColumnCount(), 3);
    EXPECT_EQ(statement.ColumnName(1), "db_state");
    struct Row {
        const char* id;
        const char* state;
        const char* note;
    } expected[] = {
        {"1", "created", ""},    // NULL reads as the empty text
        {"2", "populated", " "}, // a lone blank stays one on other DBMSs
        {"3", "imported", "x"},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            ASSERT_EQ(statement.NextRow(), 1);
        }
        EXPECT_EQ(ValueOr(statement.GetValue("ID")), expected[i].id);
        EXPECT_EQ(ValueOr(statement.GetValue("DB_State")), expected[i].state);
        EXPECT_EQ(ValueOr(statement.GetValue("Note")), expected[i].note);
        // A second ask gives the value already read.
        EXPECT_EQ(ValueOr(statement.GetValue("db_state")), expected[i].state);
    }
    EXPECT_EQ(statement.NextRow(), 0);
    EXPECT_EQ(statement.GetError(), "");
}

TEST_P(StatementTest, FirstOfTwoNamesThatDifferOnlyInCase) {
    Statement statement(*source_, "SELECT db_state AS Name, note AS NAME FROM items WHERE id = 3");
    ASSERT_EQ(statement.GetError(), "");
    EXPECT_EQ(ValueOr(statement.GetValue("name")), "imported");
    EXPECT_EQ(ValueOr(statement.GetValue("NAME")), "imported");
}

TEST_P(StatementTest, ColumnTheResultLacksGivesNone) {
    Statement statement(*source_, "SELECT id FROM items WHERE id = 1");
    ASSERT_EQ(statement.GetError(), "");
    EXPECT_EQ(statement.GetValue("missing"), nullptr);
    EXPECT_EQ(statement.GetValue(""), nullptr);
    EXPECT_EQ(statement.GetValue("i"), nullptr); // no prefix match
    EXPECT_EQ(statement.GetError(), "");
    EXPECT_EQ(ValueOr(statement.GetValue("id")), "1");
}

TEST_P(StatementTest, StatementsWithoutAResultSet) {
    const char* texts[] = {
        "INSERT INTO items VALUES (4, 'new', NULL)",
        "UPDATE items SET note = 'y' WHERE id = 4",
        "UPDATE items SET note = 'z' WHERE id = 42", // no row hit
        "DELETE FROM items WHERE id = 4",
        "CREATE TABLE other (a INTEGER)",
        "DROP TABLE other",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Statement statement(*source_, text);
        EXPECT_EQ(statement.GetError(), "");
        EXPECT_EQ(statement.ColumnCount(), 0);
        EXPECT_EQ(statement.GetValue("id"), nullptr);
        EXPECT_EQ(statement.NextRow(), 0);
        EXPECT_EQ(statement.LastReturnCode(), 0);
        EXPECT_EQ(CurrentRun().LastQuery, text);
    }
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM items").rows[0][0], "3");
}

TEST_P(StatementTest, FailedExecutionKeepsItsStateAndTheConnection) {
    {
        Statement duplicate(*source_, "INSERT INTO items VALUES (1, 'again', NULL)");
        EXPECT_NE(duplicate.GetError().find("HDB0012"), std::string::npos);
        EXPECT_EQ(duplicate.LastReturnCode(), SQL_ERROR);
        EXPECT_EQ(duplicate.SqlState(), backend() == Backend::MariaDb ? "23000" : "S1000");
        EXPECT_EQ(duplicate.GetValue("id"), nullptr);
        EXPECT_EQ(duplicate.NextRow(), 0);
    }
    Statement next(*source_, "SELECT db_state FROM items WHERE id = 1");
    EXPECT_EQ(next.GetError(), "");
    EXPECT_EQ(ValueOr(next.GetValue("db_state")), "created");
}

TEST_P(StatementTest, ExistingTableState) {
    Statement create(*source_, "CREATE TABLE items (id INTEGER)");
    EXPECT_EQ(create.LastReturnCode(), SQL_ERROR);
    EXPECT_EQ(create.SqlState(), backend() == Backend::MariaDb ? "S0001" : "S1000");
}

TEST_P(StatementTest, LongTextIsCutToTheDisplaySize) {
    Sql(backend() == Backend::MariaDb ? "CREATE TABLE memo (body LONGTEXT)"
                                      : "CREATE TABLE memo (body TEXT)");
    Sql("INSERT INTO memo VALUES ('" + std::string(70000, 'm') + "')");
    Statement statement(*source_, "SELECT body FROM memo");
    ASSERT_EQ(statement.GetError(), "");
    const std::string* body = statement.GetValue("body");
    ASSERT_NE(body, nullptr);
    // Never more than 65536 characters, whatever the driver reports.
    EXPECT_GT(body->size(), 60000u);
    EXPECT_LE(body->size(), 65536u);
    EXPECT_EQ(*body, std::string(body->size(), 'm'));
}

KV_INSTANTIATE_BACKENDS(StatementTest);

class BadInputTest : public ::testing::Test {
  protected:
    kvtest::OdbcConfig odbc_;
    OdbcEnvironment environment_;
};

TEST_F(BadInputTest, NoStatementText) {
    CurrentRun().LastQuery = "SELECT earlier";
    DataSource source("DSN=kvtest_never_asked", "", "", environment_, true);
    Statement statement(source, nullptr);
    EXPECT_EQ(statement.GetError(), "Empty SQL Statement Error");
    EXPECT_EQ(statement.LastReturnCode(), 0);
    EXPECT_EQ(statement.SqlState(), "");
    EXPECT_EQ(CurrentRun().LastQuery, "SELECT earlier");
    EXPECT_EQ(statement.GetValue("x"), nullptr);
    EXPECT_EQ(statement.NextRow(), 0);
}

TEST_F(BadInputTest, UnreachableSourceGivesItsReport) {
    struct Row {
        const char* name;
        const char* text;
    } rows[] = {{"empty text", ""}, {"unknown source", "DSN=kvtest_not_there"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DataSource source(row.text, "", "", environment_, true);
        Statement statement(source, "SELECT 1");
        EXPECT_EQ(statement.GetError(), source.GetError());
        EXPECT_NE(statement.GetError().find("HDB0001"), std::string::npos);
        EXPECT_EQ(statement.LastReturnCode(), 0);
        EXPECT_EQ(statement.SqlState(), "");
        EXPECT_EQ(statement.NativeError(), 0);
        EXPECT_EQ(CurrentRun().LastQuery, "SELECT 1");
        EXPECT_EQ(statement.GetValue("1"), nullptr);
        EXPECT_EQ(statement.NextRow(), 0);
    }
}

// The test driver posing as each DBMS kind, with a record of SQLGetData.
class FetchPolicyTest : public ::testing::Test {
  protected:
    // A source posing as dbmsName over a table t of five columns c1..c5 and
    // two rows.
    std::unique_ptr<DataSource> Open(const std::string& dbmsName) {
        kvtest::TestDriverOptions options;
        options.dbmsName = dbmsName;
        options.getDataLog = odbc_.Dir() + "/getdata" + std::to_string(++sources_) + ".log";
        log_ = options.getDataLog;
        std::string dsn =
            odbc_.AddTestDriverSource("kv_policy" + std::to_string(sources_), options);
        std::string connection = kvtest::OdbcConfig::ConnectionString(dsn);
        EXPECT_TRUE(kvtest::RunSql(connection, "CREATE TABLE t (c1 TEXT, c2 TEXT, c3 TEXT, "
                                               "c4 TEXT, c5 TEXT)")
                        .ok);
        EXPECT_TRUE(
            kvtest::RunSql(connection, "INSERT INTO t VALUES ('a', ' ', 'c', NULL, 'e')").ok);
        EXPECT_TRUE(
            kvtest::RunSql(connection, "INSERT INTO t VALUES ('f', 'g', ' ', 'i', 'j')").ok);
        std::remove(log_.c_str()); // the set-up's own reads are not counted
        return std::make_unique<DataSource>(connection, "", "", environment_, true);
    }
    // Column numbers read since the last call, as "1,2,3".
    std::string Reads() {
        std::string text = kvtest::ReadFile(log_);
        std::remove(log_.c_str());
        for (char& c : text) {
            if (c == '\n')
                c = ',';
        }
        if (!text.empty())
            text.pop_back();
        return text;
    }

    kvtest::OdbcConfig odbc_;
    OdbcEnvironment environment_;
    std::string log_;
    int sources_ = 0;
};

TEST_F(FetchPolicyTest, ColumnsReadByKind) {
    struct Row {
        const char* dbmsName;
        const char* onFetch;   // reads when the first row is fetched
        const char* thirdCol;  // reads for GetValue("c3")
        const char* secondCol; // then for GetValue("c2")
        const char* fifthCol;  // then for GetValue("c5")
        const char* nextRow;   // reads when NextRow fetches the second row
    } rows[] = {
        {"Microsoft SQL Server", "1,2,3,4,5", "", "", "", "1,2,3,4,5"},
        {"Oracle", "", "1,2,3", "", "4,5", ""},
        {"Sybase SQL Anywhere", "", "1,2,3", "", "4,5", ""},
        {"ACCESS", "", "3", "2", "5", ""},
        {"SQLite", "", "3", "2", "5", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dbmsName);
        auto source = Open(row.dbmsName);
        Statement statement(*source, "SELECT c1, c2, c3, c4, c5 FROM t ORDER BY c1");
        ASSERT_EQ(statement.GetError(), "");
        EXPECT_EQ(Reads(), row.onFetch);
        EXPECT_EQ(ValueOr(statement.GetValue("c3")), "c");
        EXPECT_EQ(Reads(), row.thirdCol);
        // SQL Server reads a lone blank as empty; the others keep it.
        EXPECT_EQ(ValueOr(statement.GetValue("c2")),
                  std::string(row.dbmsName) == "Microsoft SQL Server" ? "" : " ");
        EXPECT_EQ(Reads(), row.secondCol);
        EXPECT_EQ(ValueOr(statement.GetValue("c5")), "e");
        EXPECT_EQ(Reads(), row.fifthCol);
        EXPECT_EQ(ValueOr(statement.GetValue("c4")), ""); // NULL on every kind
        Reads();
        ASSERT_EQ(statement.NextRow(), 1);
        EXPECT_EQ(Reads(), row.nextRow);
        EXPECT_EQ(ValueOr(statement.GetValue("c1")), "f");
        EXPECT_EQ(ValueOr(statement.GetValue("c3")),
                  std::string(row.dbmsName) == "Microsoft SQL Server" ? "" : " ");
        EXPECT_EQ(statement.NextRow(), 0);
    }
}

TEST_F(FetchPolicyTest, ColumnsNeverAskedForAreNeverRead) {
    auto source = Open("ACCESS");
    {
        Statement statement(*source, "SELECT c1, c2, c3, c4, c5 FROM t ORDER BY c1");
        ASSERT_EQ(statement.GetError(), "");
        while (statement.NextRow()) {
        }
    }
    EXPECT_EQ(Reads(), "");
}

// Display sizes reported by the test driver, and the truncation note that
// is written beside the working directory.
class DisplaySizeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        std::filesystem::create_directories(root_ / "work");
        std::filesystem::create_directories(root_ / "kvtmp");
        ASSERT_EQ(chdir((root_ / "work").c_str()), 0);
    }
    void TearDown() override { EXPECT_EQ(chdir(oldCwd_.c_str()), 0); }

    std::string NotePath() const { return root_ / "kvtmp/hdb_truncate.txt"; }
    // The note as the runtime reads it back in text mode.
    std::string Note() const {
        FILE* file = WinFOpen((root_ / "kvtmp\\hdb_truncate.txt").c_str(), "r");
        if (!file)
            return "<missing>";
        std::string text;
        char buffer[512];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
        return text;
    }

    std::unique_ptr<DataSource> Open(const std::string& displaySizes,
                                     const std::string& dbms = "") {
        kvtest::TestDriverOptions options;
        options.displaySizes = displaySizes;
        options.dbmsName = dbms;
        std::string dsn =
            odbc_.AddTestDriverSource("kv_sizes" + std::to_string(++sources_), options);
        connection_ = kvtest::OdbcConfig::ConnectionString(dsn);
        return std::make_unique<DataSource>(connection_, "", "", environment_, true);
    }

    kvtest::TempDir root_{"kv-note"};
    std::string oldCwd_;
    kvtest::OdbcConfig odbc_;
    OdbcEnvironment environment_;
    std::string connection_;
    int sources_ = 0;
};

TEST_F(DisplaySizeTest, BufferFollowsTheDisplaySizeWithinItsCap) {
    const std::string big(70000, 'b');
    struct Row {
        const char* name;
        const char* size;
        std::string value;
        size_t keptChars;
        int bufferSize;
    } rows[] = {
        {"fits", "10", "short", 5, 0},         {"exactly fits", "5", "fives", 5, 0},
        {"cut", "3", "abcdef", 3, 4},          {"zero", "0", "abc", 0, 1},
        {"negative", "-5", big, 65536, 65537}, {"above the cap", "100000", big, 65536, 65537},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(NotePath().c_str());
        auto source = Open(row.size);
        ASSERT_TRUE(kvtest::RunSql(connection_, "CREATE TABLE t (v TEXT)").ok);
        ASSERT_TRUE(kvtest::RunSql(connection_, "INSERT INTO t VALUES ('" + row.value + "')").ok);
        Statement statement(*source, "SELECT v FROM t");
        ASSERT_EQ(statement.GetError(), "");
        const std::string* value = statement.GetValue("v");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, row.value.substr(0, row.keptChars));
        if (row.bufferSize == 0) {
            EXPECT_FALSE(kvtest::FileExists(NotePath()));
            continue;
        }
        const std::string note = Note();
        EXPECT_EQ(note.substr(0, 11), "Timestamp: ");
        const std::string rest = "Warning: SQLGetData() truncated column 1\n"
                                 "Available Data Size = " +
                                 std::to_string(row.value.size()) +
                                 " bytes\nBuffer Size = " + std::to_string(row.bufferSize) +
                                 " bytes\n";
        ASSERT_GE(note.size(), rest.size());
        EXPECT_EQ(note.substr(note.size() - rest.size()), rest);
        EXPECT_EQ(note.size(), 11 + 24 + 1 + rest.size()); // the timestamp's 24 characters
    }
}

TEST_F(DisplaySizeTest, EachNoteReplacesTheLast) {
    auto source = Open("2,3");
    ASSERT_TRUE(kvtest::RunSql(connection_, "CREATE TABLE t (a TEXT, b TEXT)").ok);
    ASSERT_TRUE(kvtest::RunSql(connection_, "INSERT INTO t VALUES ('aaaaaaaa', 'bbbb')").ok);
    Statement statement(*source, "SELECT a, b FROM t");
    ASSERT_EQ(statement.GetError(), "");
    EXPECT_EQ(ValueOr(statement.GetValue("a")), "aa");
    EXPECT_NE(Note().find("Available Data Size = 8 bytes"), std::string::npos);
    EXPECT_EQ(ValueOr(statement.GetValue("b")), "bbb");
    const std::string note = Note();
    EXPECT_NE(note.find("truncated column 2\nAvailable Data Size = 4 bytes\nBuffer Size = 4 "
                        "bytes\n"),
              std::string::npos)
        << note;
    EXPECT_EQ(note.find("column 1"), std::string::npos) << note;
}

TEST_F(DisplaySizeTest, ReadingGoesOnWhenTheNoteCannotBeWritten) {
    std::filesystem::remove_all(root_ / "kvtmp");
    auto source = Open("1");
    ASSERT_TRUE(kvtest::RunSql(connection_, "CREATE TABLE t (v TEXT)").ok);
    ASSERT_TRUE(kvtest::RunSql(connection_, "INSERT INTO t VALUES ('xyz')").ok);
    Statement statement(*source, "SELECT v FROM t");
    ASSERT_EQ(statement.GetError(), "");
    EXPECT_EQ(ValueOr(statement.GetValue("v")), "x");
    EXPECT_EQ(statement.GetError(), "");
}

TEST_F(DisplaySizeTest, SqlServersLoneBlankIsEmptyOnlyWhenWhole) {
    auto source = Open("", "Microsoft SQL Server");
    ASSERT_TRUE(kvtest::RunSql(connection_, "CREATE TABLE t (a TEXT, b TEXT, c TEXT)").ok);
    ASSERT_TRUE(kvtest::RunSql(connection_, "INSERT INTO t VALUES (' ', '  ', ' x')").ok);
    Statement statement(*source, "SELECT a, b, c FROM t");
    ASSERT_EQ(statement.GetError(), "");
    EXPECT_EQ(ValueOr(statement.GetValue("a")), "");
    EXPECT_EQ(ValueOr(statement.GetValue("b")), "  ");
    EXPECT_EQ(ValueOr(statement.GetValue("c")), " x");
}

} // namespace
} // namespace dbadmin
