// The operation steps that the dispatcher calls. Each step writes its own
// text to the page; the steps that report failures set ErrorFlag.
#pragma once

#include <string>

namespace dbadmin {

// Schema and data engine.
int BuildTables(bool isVendry, bool create, bool populate, bool upgrade, bool overwrite,
                bool initData);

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
