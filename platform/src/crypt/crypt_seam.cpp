// The CryptoAPI's failure seam: KVWIN_CRYPT_FAIL, NTE_FAIL by default.
#include "crypt/crypt_errors.h"
#include "seam/failure_seam.h"

#include <kvwin/test_seams.h>

namespace kvwin::crypt {

bool SeamFails(std::string_view call) {
    return kvwin::SeamFails(kCryptFailEnv, call, static_cast<DWORD>(NTE_FAIL));
}

} // namespace kvwin::crypt
