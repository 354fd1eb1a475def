// The DBMS settings through the real dbadmin program: migrate_data's values
// in a version subkey of the product registry key, with the server account
// of the installation for SQL Server and Oracle, and the DatabaseType of
// row 1 of Preferences after the schema and data engine ran.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops_test_util.h"
#include "settings/product_settings.h"

namespace kvtest {
namespace {

constexpr char kServerUser[] = "kv_server_admin";
constexpr char kServerPassword[] = "pw-'\"<secret>";

// The three values of a version subkey.
struct DbmsValues {
    std::string caseSensitive, userId, password;
    bool operator==(const DbmsValues&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DbmsValues& values) {
    return out << "{" << values.caseSensitive << ", " << values.userId << ", " << values.password
               << "}";
}

class DbmsSettingsTest : public OpsTest {
  protected:
    void SetUp() override {
        OpsTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        // This process reads and seeds the same machine store as dbadmin.
        setenv("KVWIN_MACHINE", machine_.Path().c_str(), 1);
    }
    void TearDown() override { unsetenv("KVWIN_MACHINE"); }

    static void SeedServerAccount() {
        ASSERT_EQ(dbadmin::WriteProductSetting("", "ServerDatabaseUserId", kServerUser), 0);
        ASSERT_EQ(dbadmin::WriteProductSetting("", "ServerDatabasePassword", kServerPassword), 0);
    }
    static void SeedValues(const std::string& subkey, const DbmsValues& values) {
        ASSERT_EQ(dbadmin::WriteProductSetting(subkey, "CaseSensitive", values.caseSensitive), 0);
        ASSERT_EQ(dbadmin::WriteProductSetting(subkey, "DatabaseUserId", values.userId), 0);
        ASSERT_EQ(dbadmin::WriteProductSetting(subkey, "DatabasePassword", values.password), 0);
    }
    static DbmsValues ValuesOf(const std::string& subkey) {
        return {dbadmin::ReadProductSetting(subkey, "CaseSensitive"),
                dbadmin::ReadProductSetting(subkey, "DatabaseUserId"),
                dbadmin::ReadProductSetting(subkey, "DatabasePassword")};
    }
};

const DbmsValues kOld{"old", "old-user", "old-password"};

TEST_P(DbmsSettingsTest, MigrateDataWritesTheValuesOfEachDbms) {
    SeedServerAccount();
    const struct {
        const char* db;
        DbmsValues written; // kOld: nothing is written
    } cases[] = {
        {"access", {"True", "", ""}},
        {"sqlserver", {"True", kServerUser, kServerPassword}},
        {"sybase", {"True", "", ""}},
        {"oracle", {"False", kServerUser, kServerPassword}},
        {"oraclelite", {"True", "", ""}},
        {"Access", kOld},
        {"SQLSERVER", kOld},
        {"mysql", kOld},
        {"", kOld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("db '") + c.db + "'");
        SeedValues("6.1", kOld);
        const CgiResult result = RunOp("migrate_data", {{"db", c.db}, {"kv_version", "6.1"}});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        EXPECT_TRUE(Contains(result.output, "Action completed."));
        EXPECT_EQ(ValuesOf("6.1"), c.written);
        // The password never reaches the page, in any form.
        EXPECT_FALSE(Contains(result.output, "secret"));
    }
}

TEST_P(DbmsSettingsTest, EmptyVersionWritesIntoTheVersionKey) {
    SeedServerAccount();
    const CgiResult result = RunOp("migrate_data", {{"db", "oracle"}, {"kv_version", ""}});
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(ValuesOf(""), (DbmsValues{"False", kServerUser, kServerPassword}));
}

TEST_P(DbmsSettingsTest, ServerAccountNotSetWritesEmptyValues) {
    SeedValues("5.0", kOld);
    const CgiResult result = RunOp("migrate_data", {{"db", "sqlserver"}});
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_EQ(ValuesOf("5.0"), (DbmsValues{"True", "", ""}));
}

TEST_P(DbmsSettingsTest, StoreThatCannotBeWrittenFailsTheRunNamingEachValue) {
    SeedServerAccount();
    SeedValues("5.0", kOld);
    MakeReadOnly(machine_.Path());

    const CgiResult result = RunOp("migrate_data", {{"db", "oracle"}});

    EXPECT_EQ(result.exitStatus, 255) << result.output;
    EXPECT_FALSE(Contains(result.output, "Action completed."));
    EXPECT_EQ(CountOf(result.output, "<BR><BR><P><FONT COLOR=#000000>"), 3u) << result.output;
    for (const char* value : {"CaseSensitive", "DatabaseUserId", "DatabasePassword"}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(Contains(result.output, std::string("Unable to write the registry value ") +
                                                value +
                                                " under HKEY_LOCAL_MACHINE\\SOFTWARE\\Dalvorn\\"
                                                "Korvane\\5\\5.0: error 5: Access is denied."))
            << result.output;
    }
    // Neither the password nor the user id reaches the page, in any form.
    EXPECT_FALSE(Contains(result.output, "secret"));
    EXPECT_FALSE(Contains(result.output, kServerUser));
    EXPECT_EQ(ValuesOf("5.0"), kOld);
}

TEST_P(DbmsSettingsTest, EngineRunsRecordTheDatabaseTypeInRowOne) {
    Sql("CREATE TABLE Preferences (ID INT, DatabaseType VARCHAR(30))");
    Sql("INSERT INTO Preferences VALUES (1, 'Before')");
    Sql("INSERT INTO Preferences VALUES (2, 'Row two')");
    WriteWg("tables.csv", "");
    const struct {
        const char* db;
        const char* type;
    } cases[] = {
        {"access", "Access"}, {"sqlserver", "SQL Server"}, {"sybase", "Sybase"},
        {"oracle", "Oracle"}, {"oraclelite", "Oracle"},    {"Oracle", ""},
        {"mysql", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        Sql("UPDATE Preferences SET DatabaseType = 'Before' WHERE ID = 1");
        const CgiResult result = RunOp("import", {{"db", c.db}});
        EXPECT_EQ(result.exitStatus, 1) << result.output;
        // An empty text may read back as NULL on some DBMSs.
        std::vector<std::string> types = Column("SELECT DatabaseType FROM Preferences ORDER BY ID");
        if (!types.empty() && types[0] == "<null>")
            types[0] = "";
        EXPECT_EQ(types, (std::vector<std::string>{c.type, "Row two"}));
    }
}

TEST_P(DbmsSettingsTest, DatabaseTypeFollowsAFailedEngineRunToo) {
    Sql("CREATE TABLE Preferences (ID INT, DatabaseType VARCHAR(30))");
    Sql("INSERT INTO Preferences VALUES (1, 'Before')");
    // No column definition file for the table: the engine fails.
    WriteWg("tables.csv", "1,Item,Schema,,,Export,\n");
    const CgiResult result = RunOp("create_schema", {{"db", "sybase"}});
    EXPECT_EQ(result.exitStatus, 255);
    EXPECT_TRUE(Contains(result.output, "Unable To Locate File"));
    EXPECT_EQ(Column("SELECT DatabaseType FROM Preferences"), std::vector<std::string>{"Sybase"});
}

TEST_P(DbmsSettingsTest, NoPreferencesTableIsSilent) {
    WriteWg("tables.csv", "");
    const CgiResult result = RunOp("import");
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_FALSE(Contains(result.output, "<BR><BR><P><FONT COLOR=#000000>"));
    EXPECT_FALSE(Contains(result.output, "HDB0"));
}

KV_INSTANTIATE_BACKENDS(DbmsSettingsTest);

} // namespace
} // namespace kvtest
