// Names and descriptions of the product's accounts.
#include "common/product_account.h"

#include <errhandlingapi.h>
#include <winbase.h>

namespace kvops {

DWORD ThisComputerName(std::u16string* name) {
    WCHAR buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(buffer, &size))
        return GetLastError();
    name->assign(buffer, size);
    return ERROR_SUCCESS;
}

DWORD ProductAccountName(INT boolAdminAccount, std::u16string* name) {
    std::u16string computer;
    if (DWORD err = ThisComputerName(&computer))
        return err;
    *name = (boolAdminAccount != 0 ? kAdminPrefix : kAnonymousPrefix) + computer;
    return ERROR_SUCCESS;
}

const char16_t* ProductAccountDescription(INT boolAdminAccount) {
    return boolAdminAccount != 0 ? kAdminDescription : kAnonymousDescription;
}

} // namespace kvops
