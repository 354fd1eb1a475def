// The error report, line by line, built from real diagnostics of the driver
// manager and the drivers; the installation values from a fresh machine
// store, the CGI variables present or missing; and the description of the
// operating system over version records written into the machine store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "db/data_source.h"
#include "db/error_report.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "run_state.h"
#include "support/odbc_setup.h"
#include <kvtest/lines.h>
#include <kvtest/machine_store.h>

#include "support/machine_values.h"
#include <winreg.h>

namespace dbadmin {
namespace {

using kvtest::Backend;
using kvtest::SplitLines;

constexpr const char* kProductKeyPath = "SOFTWARE\\Dalvorn\\Korvane\\5";
constexpr const char* kRule = "----------------------------------------------------------";
const char* const kCgiVariables[] = {"SERVER_SOFTWARE", "HTTP_USER_AGENT", "SERVER_NAME",
                                     "SERVER_PORT"};

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh machine store for one test, with helpers to write values.
class MachineStore {
  public:
    static void SetString(const char* path, const char* name, const std::string& value) {
        Set(path, name, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
    }
    static void SetDword(const char* path, const char* name, DWORD value) {
        Set(path, name, REG_DWORD, &value, sizeof value);
    }

  private:
    static void Set(const char* path, const char* name, DWORD type, const void* data, DWORD size) {
        kvtest::SetMachineValue(path, name, type, data, size);
    }

    kvtest::ScopedMachineStore store_;
};

// A report taken apart: the first line, the value of every labelled line,
// and whether the layout around them holds.
struct ParsedReport {
    std::string message;
    std::vector<std::pair<std::string, std::string>> lines; // label, value
};

struct LabelSpec {
    const char* label;
    size_t width;
};

constexpr LabelSpec kLabels[] = {
    {"Product:", 22},
    {"Web Server (install):", 22},
    {"Web Server (cgi):", 22},
    {"Operating System:", 22},
    {"Browser (cgi/http):", 22},
    {"Timestamp:", 22},
    {"Operation:", 22},
    {"Location:", 22},
    {"Web Host (install):", 22},
    {"Server Name (cgi):", 22},
    {"Server Port (cgi):", 22},
    {"SQL Error Code:", 22},
    {"Native Error Code:", 22},
    {"SQL State:", 22},
    {"Template:", 12},
    {"Command:", 12},
    {"Last Query:", 12},
};

// Checks the whole layout and returns the values by label.
ParsedReport ParseReport(const std::string& report) {
    ParsedReport parsed;
    const std::string ending = std::string("\n") + kRule + "\n\n";
    EXPECT_GE(report.size(), ending.size());
    EXPECT_EQ(report.substr(report.size() - std::min(report.size(), ending.size())), ending)
        << report;
    std::vector<std::string> lines = SplitLines(report);
    // The message, 17 labelled lines, the rule and one empty line.
    EXPECT_EQ(lines.size(), 1u + std::size(kLabels) + 2u) << report;
    if (lines.size() != 1u + std::size(kLabels) + 2u)
        return parsed;
    parsed.message = lines[0];
    for (size_t i = 0; i < std::size(kLabels); ++i) {
        const std::string& line = lines[i + 1];
        const LabelSpec& spec = kLabels[i];
        std::string padded = spec.label;
        padded.resize(spec.width, ' ');
        EXPECT_EQ(line.substr(0, padded.size()), padded) << "line " << i + 1 << ": " << line;
        parsed.lines.emplace_back(
            spec.label, line.size() > padded.size() ? line.substr(padded.size()) : std::string());
    }
    EXPECT_EQ(lines[lines.size() - 2], kRule);
    return parsed;
}

std::string Value(const ParsedReport& report, const std::string& label) {
    for (const auto& [name, value] : report.lines) {
        if (name == label)
            return value;
    }
    ADD_FAILURE() << "no line " << label;
    return "";
}

// A fixed clock and time zone, so the timestamp is known.
class FixedClock {
  public:
    FixedClock() : clock_("KVWIN_CLOCK", "1000000000"), tz_("TZ", "UTC") { tzset(); }
    static constexpr const char* kTimestamp = "Sun Sep  9 01:46:40 2001";

  private:
    // Destroyed last, after TZ is back: the process takes up its own zone.
    struct TzsetOnExit {
        ~TzsetOnExit() { tzset(); }
    } tzsetOnExit_;
    ScopedEnv clock_;
    ScopedEnv tz_;
};

class ErrorReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRun();
        MachineStore::SetString(kProductKeyPath, "VersionString", "5.0.2");
        MachineStore::SetString(kProductKeyPath, "WebServer", "IIS");
        MachineStore::SetString(kProductKeyPath, "WebHost", "tracker.example");
        MachineStore::SetDword("SYSTEM\\KvWin\\Version", "PlatformId", 2);
        MachineStore::SetString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion",
                                "5.0");
    }

    MachineStore machine_;
    FixedClock clock_;
    kvtest::OdbcConfig odbc_;
};

TEST_F(ErrorReportTest, UnknownDataSourceGivesTheDriverManagersMessageAndEveryLine) {
    ScopedEnv software("SERVER_SOFTWARE", "Microsoft-IIS/5.0");
    ScopedEnv agent("HTTP_USER_AGENT", "Mozilla/4.0 (compatible; MSIE 6.0)");
    ScopedEnv name("SERVER_NAME", "tracker.example");
    ScopedEnv port("SERVER_PORT", "8080");
    CurrentRun().LastQuery = "SELECT * FROM Issues";

    OdbcEnvironment environment;
    ASSERT_EQ(environment.GetError(), "");
    DataSource source("DSN=kvtest_no_such_source", "", "", environment, true);
    SQLHDBC handle = SQL_NULL_HDBC;
    ASSERT_EQ(source.GetConnection(&handle), -1);

    const std::string report = source.GetError();
    ParsedReport parsed = ParseReport(report);
    EXPECT_EQ(parsed.message, "[unixODBC][Driver Manager]Data source name not found and no "
                              "default driver specified");
    const std::pair<const char*, std::string> expected[] = {
        {"Product:", "Korvane 5.0.2"},
        {"Web Server (install):", "IIS"},
        {"Web Server (cgi):", "Microsoft-IIS/5.0"},
        {"Operating System:", "Microsoft Windows 2000 5.0 "},
        {"Browser (cgi/http):", "Mozilla/4.0 (compatible; MSIE 6.0)"},
        {"Timestamp:", FixedClock::kTimestamp},
        {"Operation:", "SQLDriverConnect()"},
        {"Location:", "HDB0001"},
        {"Web Host (install):", "tracker.example"},
        {"Server Name (cgi):", "tracker.example"},
        {"Server Port (cgi):", "8080"},
        {"SQL Error Code:", "-1"},
        {"Native Error Code:", "0"},
        {"SQL State:", "IM002"},
        {"Template:", ""},
        {"Command:", ""},
        {"Last Query:", "SELECT * FROM Issues"},
    };
    for (const auto& [label, value] : expected) {
        SCOPED_TRACE(label);
        EXPECT_EQ(Value(parsed, label), value);
    }
    // Two lines in full, blanks and all.
    EXPECT_NE(report.find("\nSQL Error Code:       -1\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nTemplate:   \nCommand:    \nLast Query: SELECT"), std::string::npos)
        << report;
}

TEST_F(ErrorReportTest, MissingValuesLeaveTheirLinesEmpty) {
    MachineStore empty; // a store without the product key or a version record
    std::vector<std::unique_ptr<ScopedEnv>> cleared;
    for (const char* variable : kCgiVariables)
        cleared.push_back(std::make_unique<ScopedEnv>(variable, nullptr));

    const std::string report = BuildErrorReport("SQLTransact()", "HDB0006", 0, SQL_NULL_HENV,
                                                SQL_NULL_HDBC, SQL_NULL_HSTMT);
    ParsedReport parsed = ParseReport(report);
    EXPECT_EQ(parsed.message, "Unknown ODBC Error");
    EXPECT_EQ(Value(parsed, "Product:"), "Korvane ");
    EXPECT_EQ(Value(parsed, "Operating System:"), "unknown");
    for (const char* label : {"Web Server (install):", "Web Server (cgi):", "Browser (cgi/http):",
                              "Web Host (install):", "Server Name (cgi):", "Server Port (cgi):",
                              "SQL State:", "Last Query:"}) {
        SCOPED_TRACE(label);
        EXPECT_EQ(Value(parsed, label), "");
    }
    EXPECT_EQ(Value(parsed, "SQL Error Code:"), "0");
    EXPECT_EQ(Value(parsed, "Native Error Code:"), "0");
}

TEST_F(ErrorReportTest, OutputsAreFilledOnlyWhenGiven) {
    SQLINTEGER native = 77;
    std::string state = "stale";
    BuildErrorReport("SQLFetch()", "HDB0014", 100, SQL_NULL_HENV, SQL_NULL_HDBC, SQL_NULL_HSTMT,
                     &native, &state);
    EXPECT_EQ(native, 0);
    EXPECT_EQ(state, "");
}

TEST_F(ErrorReportTest, NoConnectionCodesPrintZeroAndAskOnlyTheEnvironment) {
    struct Row {
        const char* location;
        int (DataSource::*call)();
    } rows[] = {
        {"HDB0003", &DataSource::BeginTransaction},
        {"HDB0007", &DataSource::Commit},
        {"HDB0009", &DataSource::Rollback},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        OdbcEnvironment environment;
        DataSource source("DSN=kvtest_no_such_source", "", "", environment, true);
        EXPECT_EQ((source.*row.call)(), -1);
        ParsedReport parsed = ParseReport(source.GetError());
        EXPECT_EQ(Value(parsed, "Operation:"), "DataSource::GetConnection()");
        EXPECT_EQ(Value(parsed, "Location:"), row.location);
        EXPECT_EQ(Value(parsed, "SQL Error Code:"), "0");
        // The environment holds no diagnostic of the failed connection; the
        // driver manager then gives the state "00000".
        EXPECT_EQ(parsed.message, "Unknown ODBC Error");
        EXPECT_EQ(Value(parsed, "SQL State:"), "00000");
    }
}

TEST_F(ErrorReportTest, LastQueryIsTheLastStatementGivenEvenWhenItDidNotRun) {
    std::string dsn = odbc_.AddSqliteSource("kvtest_report");
    OdbcEnvironment environment;
    {
        DataSource good(kvtest::OdbcConfig::ConnectionString(dsn), "", "", environment, true);
        Statement ran(good, "CREATE TABLE t (a INTEGER)");
        ASSERT_EQ(ran.GetError(), "");
    }
    DataSource unreachable("DSN=kvtest_no_such_source", "", "", environment, true);
    {
        Statement notRun(unreachable, "DELETE FROM t");
        EXPECT_NE(notRun.GetError(), "");
    }
    // A commit fails on its own; its report shows the statement that never ran.
    ASSERT_EQ(unreachable.Commit(), -1);
    EXPECT_EQ(Value(ParseReport(unreachable.GetError()), "Last Query:"), "DELETE FROM t");
}

// Failures of statements, from each driver's real diagnostics.
class StatementReportTest : public kvtest::BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Sql("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        Sql("INSERT INTO items VALUES (1, 'one')");
    }

    // The SQLSTATE each driver gives for a missing table.
    std::string MissingTableState() const {
        return backend() == Backend::MariaDb ? "S0002" : "S1000";
    }

    MachineStore machine_;
    FixedClock clock_;
};

TEST_P(StatementReportTest, FailingStatementInAutoCommitAndInATransaction) {
    struct Row {
        bool transaction;
        const char* location;
    } rows[] = {{false, "HDB0012"}, {true, "HDB0013"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        OdbcEnvironment environment;
        DataSource source(connection_, "", "", environment, true);
        if (row.transaction) {
            ASSERT_EQ(source.BeginTransaction(), 0) << source.GetError();
        }
        const char* sql = "SELECT * FROM missing_table";
        Statement statement(source, sql);
        ParsedReport parsed = ParseReport(statement.GetError());
        EXPECT_NE(parsed.message, "Unknown ODBC Error");
        EXPECT_NE(parsed.message.find("missing_table"), std::string::npos) << parsed.message;
        EXPECT_EQ(Value(parsed, "Operation:"), "SQLExecDirect()");
        EXPECT_EQ(Value(parsed, "Location:"), row.location);
        EXPECT_EQ(Value(parsed, "SQL Error Code:"), "-1");
        EXPECT_EQ(Value(parsed, "SQL State:"), MissingTableState());
        EXPECT_EQ(Value(parsed, "Native Error Code:"), std::to_string(statement.NativeError()));
        EXPECT_EQ(Value(parsed, "Last Query:"), sql);
        EXPECT_EQ(statement.SqlState(), MissingTableState());
        EXPECT_EQ(statement.LastReturnCode(), SQL_ERROR);
        if (backend() == Backend::MariaDb) {
            EXPECT_EQ(statement.NativeError(), 1146);
        }
    }
}

TEST_P(StatementReportTest, QueryWithoutRowsIsAnUnknownErrorWithCode100) {
    OdbcEnvironment environment;
    DataSource source(connection_, "", "", environment, true);
    Statement statement(source, "SELECT id FROM items WHERE id = 42");
    ParsedReport parsed = ParseReport(statement.GetError());
    EXPECT_EQ(parsed.message, "Unknown ODBC Error");
    EXPECT_EQ(Value(parsed, "Operation:"), "SQLFetch()");
    EXPECT_EQ(Value(parsed, "Location:"), "HDB0014");
    EXPECT_EQ(Value(parsed, "SQL Error Code:"), "100");
    EXPECT_EQ(statement.LastReturnCode(), SQL_NO_DATA_FOUND);
    // No diagnostic record: the driver manager gives the state "00000" and
    // leaves the native code at 0.
    EXPECT_EQ(Value(parsed, "SQL State:"), "00000");
    EXPECT_EQ(Value(parsed, "Native Error Code:"), "0");
    EXPECT_EQ(statement.SqlState(), "00000");
    EXPECT_EQ(statement.NativeError(), 0);
}

TEST_P(StatementReportTest, ReadAfterTheLastRow) {
    OdbcEnvironment environment;
    DataSource source(connection_, "", "", environment, true);
    Statement statement(source, "SELECT id, name FROM items");
    ASSERT_EQ(statement.GetError(), "");
    ASSERT_EQ(statement.NextRow(), 0);
    EXPECT_EQ(statement.GetValue("name"), nullptr);
    ParsedReport parsed = ParseReport(statement.GetError());
    EXPECT_EQ(Value(parsed, "Operation:"), "SQLGetData()");
    EXPECT_EQ(Value(parsed, "Location:"), "HDB0016");
    EXPECT_EQ(Value(parsed, "SQL Error Code:"), "-1");
    EXPECT_EQ(statement.LastReturnCode(), SQL_ERROR);
    // The driver manager itself refuses the read.
    EXPECT_EQ(Value(parsed, "SQL State:"), "24000");
    EXPECT_EQ(statement.SqlState(), "24000");
    EXPECT_NE(parsed.message.find("Invalid cursor state"), std::string::npos) << parsed.message;
}

KV_INSTANTIATE_BACKENDS(StatementReportTest);

// The operating system as described from the version record.
struct OsRow {
    const char* name;
    std::optional<DWORD> platformId; // none: no version record at all
    const char* ntVersion;           // CurrentVersion, or null
    const char* windowsVersion;      // VersionNumber, or null
    const char* productType;         // ProductType, or null
    const char* expected;
};

class OsDescriptionTest : public ::testing::TestWithParam<OsRow> {};

TEST_P(OsDescriptionTest, DescribesTheVersionRecord) {
    const OsRow& row = GetParam();
    MachineStore machine;
    if (row.platformId)
        MachineStore::SetDword("SYSTEM\\KvWin\\Version", "PlatformId", *row.platformId);
    if (row.ntVersion)
        MachineStore::SetString("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion",
                                row.ntVersion);
    if (row.windowsVersion)
        MachineStore::SetString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "VersionNumber",
                                row.windowsVersion);
    if (row.productType)
        MachineStore::SetString("SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType",
                                row.productType);
    EXPECT_EQ(GetOsDescription(), row.expected);
}

const OsRow kOsRows[] = {
    {"Nt4Workstation", 2, "4.0", nullptr, "WINNT", "Microsoft Windows NT Workstation 4.0 "},
    {"Nt4Server", 2, "4.0", nullptr, "SERVERNT", "Microsoft Windows NT Server 4.0 "},
    {"Nt4ServerOtherCase", 2, "4.0", nullptr, "ServerNT", "Microsoft Windows NT Server 4.0 "},
    {"Nt4OtherProduct", 2, "4.0", nullptr, "LanmanNT", "Microsoft Windows NT 4.0 "},
    {"Nt4NoProductType", 2, "4.0", nullptr, nullptr, "Microsoft Windows NT 4.0 "},
    {"Nt351", 2, "3.51", nullptr, "WINNT", "Microsoft Windows NT Workstation 3.51 "},
    // From version 5 on the product type is not read.
    {"Windows2000", 2, "5.0", nullptr, "SERVERNT", "Microsoft Windows 2000 5.0 "},
    {"WindowsXp", 2, "5.1", nullptr, "WINNT", "Microsoft Windows 2000 5.1 "},
    {"Windows2003", 2, "5.2", nullptr, nullptr, "Microsoft Windows 2000 5.2 "},
    {"Vista", 2, "6.0", nullptr, "WINNT", "Unknown 6.0 "},
    {"Windows95", 1, nullptr, "4.00.950", nullptr, "Microsoft Windows 95 "},
    {"Windows98", 1, nullptr, "4.10.1998", nullptr, "Microsoft Windows 98 (or Me) "},
    {"WindowsMe", 1, nullptr, "4.90.3000", nullptr, "Microsoft Windows 98 (or Me) "},
    {"Win32s", 0, nullptr, "1.30.172", nullptr, "Microsoft Win32s "},
    {"NoVersionRecord", std::nullopt, nullptr, nullptr, nullptr, "unknown"},
    {"UnknownPlatform", 7, "5.0", "4.10.1998", nullptr, "unknown"},
};

INSTANTIATE_TEST_SUITE_P(Versions, OsDescriptionTest, ::testing::ValuesIn(kOsRows),
                         [](const ::testing::TestParamInfo<OsRow>& info) {
                             return std::string(info.param.name);
                         });

// Only the driver's own words count: the report's later lines (the last
// query above all) may hold any text.
TEST(ConnectionGoneTest, ConnectionStatesAndTheDriversWordsOnly) {
    const std::string later = "\nOperation: SQLExecDirect()\nLast Query: INSERT INTO Note "
                              "VALUES ('connection not open')\n";
    const struct {
        const char* name;
        const char* state;
        std::string report;
        bool gone;
    } cases[] = {
        {"communication link failure", "08S01", "[ma]Lost connection to server" + later, true},
        {"no connection", "08003", "[unixODBC]Connection not open" + later, true},
        {"cannot connect", "08001", "[ma]Can't connect to server" + later, true},
        {"driver says not open", "S1000", "[drv]Connection not open" + later, true},
        {"message in other case", "HY000", "[drv]connection NOT open" + later, true},
        {"words only in the last query", "23000", "[ma]Duplicate entry" + later, false},
        {"other state", "S1000", "[SQLite]no such table: Note" + later, false},
        {"state of no failure", "00000", "Unknown ODBC Error" + later, false},
        {"no state", "", "Empty SQL Statement Error", false},
        {"class 08 needs the whole state", "08", "[drv]failure", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsConnectionGone(c.state, c.report), c.gone);
    }
}

TEST(TimestampTest, IsCtimeWithoutTheLineFeed) {
    FixedClock clock;
    EXPECT_EQ(GetTimestamp(), FixedClock::kTimestamp);
}

} // namespace
} // namespace dbadmin
