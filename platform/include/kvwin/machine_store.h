// Where the machine store is: the one folder that holds the persistent state
// of this "machine" (the registry now, the account database later). It is
// named by KVWIN_MACHINE, read anew on every call that starts at a root key,
// so a process (a test) can move to another store at any time.
#pragma once

#include <string>

namespace kvwin {

inline constexpr const char* kMachineEnv = "KVWIN_MACHINE";
inline constexpr const char* kDefaultMachineDir = "/var/lib/kvwin";

// The store folder now: KVWIN_MACHINE, or the default when it is unset or
// empty.
std::string MachineStoreDir();

} // namespace kvwin
