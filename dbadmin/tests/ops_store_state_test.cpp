// The store state in Shop_Info of "Vendry_Info", through the real dbadmin
// program on SQLite and MariaDB: the state each operation records, the
// refusals of upgrade and erase_datasets without a usable row, data-source
// texts that try to leave their string literal, and a machine without the
// store registry.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops_test_util.h"

namespace kvtest {
namespace {

constexpr char kErrorLine[] = "<BR><BR><P><FONT COLOR=#000000>";
constexpr char kNoUpgrade[] = "Database is not upgraded because database does not exist.";
constexpr char kNoDeletion[] = "Data is not deleted because data does not exist.";

class StoreStateTest : public OpsTest {
  protected:
    void SetUp() override {
        OpsTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // Every table step has nothing to do; the upgrade script would mark
        // the table T.
        WriteWg("tables.csv", "1,T,,,,Export,Upgrade\\T.sql\n");
        WriteWg("Upgrade/T.sql", "INSERT INTO T VALUES (2)\n");
        WriteWg("sqlserver/T.csv", "0,A,INT,\n"); // for the export
        Sql("CREATE TABLE T (A INT)");
        Sql("INSERT INTO T VALUES (1)");
    }

    // A string literal for the store registry of this backend: MariaDB reads
    // backslashes in literals as escapes.
    std::string VendryLiteral(const std::string& text) const {
        std::string escaped;
        for (char c : text) {
            if (c == '\\' && backend() == Backend::MariaDb)
                escaped += '\\';
            escaped += c;
        }
        return Literal(escaped);
    }
    void SetState(const std::string& dsn, const std::string& state) {
        VendrySql("UPDATE Shop_Info SET DB_State = " + Literal(state) +
                  " WHERE Shop_DSN = " + VendryLiteral(dsn));
    }
    void AddRow(const std::string& dsn, const std::string& state) {
        VendrySql("INSERT INTO Shop_Info VALUES (9, " + VendryLiteral(dsn) + ", " + Literal(state) +
                  ")");
    }
    std::optional<std::string> StateOf(const std::string& dsn) {
        SqlResult result =
            VendrySql("SELECT DB_State FROM Shop_Info WHERE Shop_DSN = " + VendryLiteral(dsn));
        if (result.rows.empty() || !result.rows[0][0])
            return std::nullopt;
        return *result.rows[0][0];
    }
};

TEST_P(StoreStateTest, EachOperationRecordsItsState) {
    const std::string self = DataSourceText(dsn_);
    AddVendry({{self, ""}, {"DSN=another", "Odd"}});
    const struct {
        const char* operation;
        const char* before;
        const char* after;
    } cases[] = {
        {"create_schema", "Not Created", "Initialized"},
        {"init_db", "Not Created", "Not Created"},
        {"populate_data", "Initialized", "Populating"},
        {"import", "Not Created", "Populating"},
        {"export", "Initialized", "Initialized"},
        {"upgrade", "Initialized", "Populating"},
        {"erase_datasets", "Populating", "Initialized"},
        {"erase_database", "Populating", "Not Created"},
        {"execute_sql", "Populating", "Populating"},
        {"get_version", "Initialized", "Initialized"},
        {"migrate_data", "Populating", "Populating"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        SetState(self, c.before);
        const CgiResult result = RunOp(c.operation, {{"sql_stmt", "CREATE TABLE Made (A INT)"}});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_EQ(StateOf(self), c.after);
        EXPECT_EQ(StateOf("DSN=another"), "Odd");
    }
}

TEST_P(StoreStateTest, RefusesWithoutAUsableRow) {
    const std::string self = DataSourceText(dsn_);
    AddVendry({{"DSN=another", "Populating"}, {"Vendry_Info", "Populating"}});
    const struct {
        const char* name;
        const char* operation;
        const char* state; // of the run's row; null for no row
        const char* refusal;
        size_t errorLines; // the failed lookups' error texts
    } cases[] = {
        {"upgrade, not created", "upgrade", "Not Created", kNoUpgrade, 0},
        {"upgrade, state in another case", "upgrade", "populating", kNoUpgrade, 0},
        {"upgrade, no row", "upgrade", nullptr, kNoUpgrade, 2},
        {"erase_datasets, initialized", "erase_datasets", "Initialized", kNoDeletion, 0},
        {"erase_datasets, state in another case", "erase_datasets", "POPULATING", kNoDeletion, 0},
        {"erase_datasets, no row", "erase_datasets", nullptr, kNoDeletion, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VendrySql("DELETE FROM Shop_Info WHERE Shop_DSN = " + Literal(self));
        if (c.state)
            AddRow(self, c.state);
        const CgiResult result = RunOp(c.operation);
        EXPECT_EQ(result.exitStatus, 255);
        EXPECT_EQ(CountOf(result.output, c.refusal), 1u) << result.output;
        EXPECT_EQ(CountOf(result.output, kErrorLine), c.errorLines);
        EXPECT_EQ(CountOf(result.output, "HDB0014"), c.errorLines);
        EXPECT_EQ(Column("SELECT A FROM T"), std::vector<std::string>{"1"});
        EXPECT_EQ(StateOf(self), c.state ? std::optional<std::string>(c.state) : std::nullopt);
    }
}

TEST_P(StoreStateTest, StoreRegistryItselfIsNeverUpgradedOrErased) {
    AddVendry({{"Vendry_Info", "Populating"}});
    VendrySql("CREATE TABLE T (A INT)");
    VendrySql("INSERT INTO T VALUES (1)");
    for (const char* operation : {"upgrade", "erase_datasets"}) {
        SCOPED_TRACE(operation);
        const CgiResult result = RunOp(operation, {{"datasource", "Vendry_Info"}});
        EXPECT_EQ(result.exitStatus, 255);
        EXPECT_EQ(VendrySql("SELECT A FROM T").rows.size(), 1u);
        EXPECT_EQ(StateOf("Vendry_Info"), "Populating");
    }
    // erase_datasets has no engine run before the check: its refusal shows.
    const CgiResult erase = RunOp("erase_datasets", {{"datasource", "Vendry_Info"}});
    EXPECT_TRUE(Contains(erase.output, kNoDeletion));
    EXPECT_FALSE(Contains(erase.output, kErrorLine));
}

TEST_P(StoreStateTest, DataSourceTextStaysInsideItsLiteral) {
    // The data-source text is a connection string; an unknown keyword lets
    // it carry any characters and still reach the workgroup's database.
    const std::string base = DataSourceText(dsn_);
    const std::string apostrophe = base + ";Note=O'Neil";
    const std::string injection = base + ";Note=x' OR 'a'='a";
    const std::string backslash = base + ";Note=a\\' OR 1=1 -- ";
    AddVendry({{"DSN=another", "Populating"}, {apostrophe, "Populating"}});
    AddRow(backslash, "Populating");

    const CgiResult found = RunOp("erase_datasets", {{"datasource", apostrophe}});
    EXPECT_EQ(found.exitStatus, 1) << found.output;
    EXPECT_EQ(StateOf(apostrophe), "Initialized");

    const CgiResult escaped = RunOp("erase_datasets", {{"datasource", backslash}});
    EXPECT_EQ(escaped.exitStatus, 1) << escaped.output;
    EXPECT_EQ(StateOf(backslash), "Initialized");

    // Texts without a row of their own match no other row.
    for (const std::string& text : {injection, base + ";Note=b\\' OR 1=1 -- "}) {
        SCOPED_TRACE(text);
        const CgiResult refused = RunOp("erase_datasets", {{"datasource", text}});
        EXPECT_EQ(refused.exitStatus, 255);
        EXPECT_TRUE(Contains(refused.output, kNoDeletion));
        const CgiResult recorded = RunOp("populate_data", {{"datasource", text}});
        EXPECT_EQ(recorded.exitStatus, 1) << recorded.output;
        EXPECT_EQ(StateOf("DSN=another"), "Populating");
        EXPECT_EQ(StateOf(apostrophe), "Initialized");
    }
    EXPECT_EQ(VendrySql("SELECT * FROM Shop_Info").rows.size(), 3u);
}

TEST_P(StoreStateTest, NoStoreRegistryIsSilent) {
    for (const char* operation : {"populate_data", "import", "erase_database"}) {
        SCOPED_TRACE(operation);
        const CgiResult result = RunOp(operation);
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_FALSE(Contains(result.output, kErrorLine));
        EXPECT_FALSE(Contains(result.output, "HDB0"));
        EXPECT_TRUE(Contains(result.output, "successfully."));
    }
}

KV_INSTANTIATE_BACKENDS(StoreStateTest);

} // namespace
} // namespace kvtest
