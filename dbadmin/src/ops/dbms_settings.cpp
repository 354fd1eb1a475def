// Records which DBMS a workgroup uses: migrate_data writes the per-DBMS
// values of a version subkey of the product registry key, and after the
// schema and data engine has run the DBMS name goes into row 1 of the
// workgroup's Preferences table. A value that cannot be written fails
// migrate_data; the DatabaseType update reports nothing.
#include <string>
#include <string_view>

#include "db/data_source.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "ops/operations.h"
#include "ops/server_account.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"
#include "settings/product_settings.h"
#include "settings/system_error_text.h"

namespace dbadmin {
namespace {

constexpr char kCaseSensitiveValue[] = "CaseSensitive";
constexpr char kUserIdValue[] = "DatabaseUserId";
constexpr char kPasswordValue[] = "DatabasePassword";
constexpr char kValueNotWrittenText[] = "Unable to write the registry value ";

struct DbmsRow {
    std::string_view db;
    const char* caseSensitive;
    bool serverAccount; // the account of the server DBMSs, else none
    const char* databaseType;
};

// By the form field db, compared whole and case-sensitive.
constexpr DbmsRow kDbmsRows[] = {
    {"access", "True", false, "Access"},     {"sqlserver", "True", true, "SQL Server"},
    {"sybase", "True", false, "Sybase"},     {"oracle", "False", true, "Oracle"},
    {"oraclelite", "True", false, "Oracle"},
};

const DbmsRow* FindDbms(std::string_view db) {
    for (const DbmsRow& row : kDbmsRows) {
        if (row.db == db)
            return &row;
    }
    return nullptr;
}

} // namespace

void WriteDbmsSettings(const std::string& subkey) {
    const DbmsRow* row = FindDbms(CurrentRun().Settings.db);
    if (!row)
        return;
    ServerAccount account;
    if (row->serverAccount)
        account = ReadServerAccount();
    // The web application reads these values as they stand, the password
    // included. A value that cannot be written is named on the page (never
    // its content) and fails the run; the others are still tried.
    const struct {
        const char* name;
        std::string value;
    } values[] = {
        {kCaseSensitiveValue, row->caseSensitive},
        {kUserIdValue, account.userId},
        {kPasswordValue, account.password},
    };
    for (const auto& entry : values) {
        LSTATUS status = ERROR_SUCCESS;
        if (WriteProductSetting(subkey, entry.name, entry.value, &status) == 0)
            continue;
        std::string key = kProductKey;
        if (!subkey.empty())
            key += "\\" + subkey;
        WriteErrorLine(std::string(kValueNotWrittenText) + entry.name +
                       " under HKEY_LOCAL_MACHINE\\" + key + ": " +
                       DescribeSystemError(static_cast<DWORD>(status)));
        CurrentRun().ErrorFlag = true;
    }
}

int UpdateDatabaseType() {
    OdbcEnvironment environment;
    if (!environment.GetError().empty()) {
        WritePageText(environment.GetError());
        return -1;
    }
    DataSource workgroup(CurrentRun().Settings.datasource, CurrentRun().Settings.db_user_id,
                         CurrentRun().Settings.db_pwd, environment, true);
    SQLHDBC connection = SQL_NULL_HDBC;
    if (workgroup.GetConnection(&connection) != 0)
        return -1;
    workgroup.ReleaseConnection(connection);

    const DbmsRow* row = FindDbms(CurrentRun().Settings.db);
    std::string update = "UPDATE Preferences SET DatabaseType='";
    update += row ? row->databaseType : "";
    update += "' WHERE ID=1;";
    // The outcome is neither examined nor reported.
    Statement record(workgroup, update.c_str());
    return 0;
}

} // namespace dbadmin
