// The operation steps that the dispatcher calls. Each step writes its own
// text to the page; the steps that report failures set ErrorFlag.
#pragma once

#include <string>

namespace dbadmin {

// What one run of the schema and data engine does.
struct SchemaOptions {
    bool isVendry = false;  // the database is the store registry "Vendry_Info"
    bool create = false;    // create the tables
    bool populate = false;  // load the import data
    bool upgrade = false;   // an upgrade: only the definition files are checked
    bool overwrite = false; // update the imported rows whose key already exists
    bool initData = false;  // load the initial data of created tables
};

// Schema and data engine.
int BuildTables(const SchemaOptions& options);

// CSV export of every table.
int ExportTables();

// Maintenance operations.
bool IsDatabaseInitialized();
int RunUpgradeScripts();
int DropTables();
int DeleteTableData();
int ExecuteSqlStatement();

// Store state in the Shop_Info table of the data source "Vendry_Info".
bool CheckShopState(const std::string& state, bool& unusable);
int UpdateShopState();

// DBMS settings. A value that cannot be written sets ErrorFlag.
void WriteDbmsSettings(const std::string& subkey);
int UpdateDatabaseType();

} // namespace dbadmin
