// Schema and data engine: not built yet, the step does nothing.
#include "ops/operations.h"

namespace dbadmin {

int BuildTables(bool, bool, bool, bool, bool, bool) { return 1; }

} // namespace dbadmin
