// DBMS settings: not built yet, the steps do nothing.
#include "ops/operations.h"

namespace dbadmin {

void WriteDbmsSettings(const std::string&) {}
int UpdateDatabaseType() { return 0; }

} // namespace dbadmin
