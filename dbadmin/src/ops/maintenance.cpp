// Maintenance operations: not built yet, the steps do nothing.
#include "ops/operations.h"

namespace dbadmin {

bool IsDatabaseInitialized() { return false; }
int RunUpgradeScripts() { return 1; }
int DropTables() { return 1; }
int DeleteTableData() { return 1; }
int ExecuteSqlStatement() { return 1; }

} // namespace dbadmin
