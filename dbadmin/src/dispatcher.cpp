// Placeholder until the dispatcher is built.
#include "dispatcher.h"

namespace dbadmin {

int RunRequest() { return -1; }

} // namespace dbadmin
