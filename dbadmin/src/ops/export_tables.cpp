// CSV export: not built yet, the step does nothing.
#include "ops/operations.h"

namespace dbadmin {

int ExportTables() { return 1; }

} // namespace dbadmin
