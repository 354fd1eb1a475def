// Key containers: named objects of the machine store, one file each, that
// every process of the machine sees. Machine key sets live in
// crypto/MachineKeys, the user's in crypto/UserKeys (one user per store).
// Names compare without regard to ASCII letter case. A container holds no
// key pairs: the system only uses session keys, which are never stored.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin::crypt {

// Every result is ERROR_SUCCESS or the Windows code as a DWORD: NTE_BAD_KEYSET
// for a missing container, NTE_EXISTS for one that is present already,
// ERROR_ACCESS_DENIED when the store may not be changed.
DWORD OpenKeyContainer(const std::string& name, bool machine);
DWORD CreateKeyContainer(const std::string& name, bool machine);
DWORD DeleteKeyContainer(const std::string& name, bool machine);

} // namespace kvwin::crypt
