// Store state: not built yet; every check finds the expected state.
#include "ops/operations.h"

namespace dbadmin {

bool CheckShopState(const std::string&, bool& unusable) {
    unusable = false;
    return true;
}
int UpdateShopState() { return 0; }

} // namespace dbadmin
