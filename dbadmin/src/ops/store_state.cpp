// The store state of the run's data source in the multi-store registry: the
// Shop_Info table of the data source "Vendry_Info", one row per store, whose
// DB_State is read before upgrade and erase_datasets and set after every
// successful run of an operation that changes it.
#include <string>
#include <string_view>

#include "db/data_source.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "ops/operations.h"
#include "ops/sql_string_literal.h"
#include "ops/store_registry.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr char kStateColumn[] = "DB_State";
constexpr char kSelectShop[] = "SELECT * FROM Shop_Info WHERE Shop_DSN=";
constexpr char kUpdateShopStart[] = "UPDATE Shop_Info SET DB_State=";
constexpr char kUpdateShopWhere[] = " WHERE Shop_DSN=";

constexpr char kInitialized[] = "Initialized";
constexpr char kPopulating[] = "Populating";
constexpr char kNotCreated[] = "Not Created";

struct RecordedState {
    std::string_view operation;
    const char* state;
};

// The state that a successful run of each operation records; the other
// operations leave the row as it is.
constexpr RecordedState kRecordedStates[] = {
    {"create_schema", kInitialized}, {"populate_data", kPopulating},
    {"import", kPopulating},         {"upgrade", kPopulating},
    {"erase_database", kNotCreated}, {"erase_datasets", kInitialized},
};

const char* StateToRecord(std::string_view operation) {
    for (const RecordedState& entry : kRecordedStates) {
        if (entry.operation == operation)
            return entry.state;
    }
    return nullptr;
}

} // namespace

bool CheckShopState(const std::string& state, bool& unusable) {
    unusable = false;
    if (CurrentRun().IsVendryRequest) {
        unusable = true;
        return true;
    }
    OdbcEnvironment environment;
    if (!environment.GetError().empty()) {
        WriteErrorLine(environment.GetError());
        unusable = true;
        return false;
    }
    DataSource registry(std::string(kStoreRegistryName), "", "", environment, true);
    const std::string query = kSelectShop + SqlStringLiteral(CurrentRun().Settings.datasource);
    Statement shop(registry, query.c_str());
    if (!shop.GetError().empty()) {
        WriteErrorLine(shop.GetError());
        unusable = true;
        return false;
    }
    const std::string* current = shop.GetValue(kStateColumn);
    if (!current) {
        unusable = true;
        return false;
    }
    return *current == state;
}

int UpdateShopState() {
    const char* state = StateToRecord(CurrentRun().Settings.importer_function);
    if (!state)
        return 0;
    OdbcEnvironment environment;
    if (!environment.GetError().empty()) {
        WritePageText(environment.GetError());
        return -1;
    }
    DataSource registry(std::string(kStoreRegistryName), "", "", environment, true);
    SQLHDBC connection = SQL_NULL_HDBC;
    if (registry.GetConnection(&connection) != 0)
        return -1;
    registry.ReleaseConnection(connection);

    const std::string update = kUpdateShopStart + SqlStringLiteral(state) + kUpdateShopWhere +
                               SqlStringLiteral(CurrentRun().Settings.datasource);
    // The outcome is not reported: the run's result is settled already.
    Statement record(registry, update.c_str());
    return 0;
}

} // namespace dbadmin
