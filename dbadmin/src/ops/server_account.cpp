// Reads the server database account from the product registry key.
#include "ops/server_account.h"

#include "settings/product_settings.h"

namespace dbadmin {

ServerAccount ReadServerAccount() {
    ServerAccount account;
    account.userId = ReadProductSetting("", kServerUserIdValue);
    account.password = ReadProductSetting("", kServerPasswordValue);
    return account;
}

} // namespace dbadmin
