// The CryptoAPI's failure seam: KVWIN_CRYPT_FAIL, NTE_FAIL by default.
#include "crypt/crypt_errors.h"
#include "seam/failure_seam.h"

#include <kvwin/test_seams.h>

namespace kvwin::crypt {

bool SeamFails(std::string_view call) {
    std::optional<DWORD> code = SeamFailure(kCryptFailEnv, call, static_cast<DWORD>(NTE_FAIL));
    if (!code)
        return false;
    SetLastError(*code);
    return true;
}

} // namespace kvwin::crypt
