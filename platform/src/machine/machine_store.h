// The machine store: the one folder that holds the persistent state of this
// "machine" (the registry now, the account database later). It is named by
// KVWIN_MACHINE, read anew on every call so that a process (a test) can move
// to another store at any time.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin {

inline constexpr const char* kMachineEnv = "KVWIN_MACHINE";
inline constexpr const char* kDefaultMachineDir = "/var/lib/kvwin";

std::string MachineStoreDir();

// The store file `name` inside the store folder `dir`.
std::string MachineStoreFile(const std::string& dir, const char* name);

// Whether state in the store folder may be written: the folder (or, when it
// does not exist yet, its parent) and the file itself must not be
// write-protected. ERROR_SUCCESS or ERROR_ACCESS_DENIED.
DWORD CheckStoreWritable(const std::string& dir, const std::string& file);

// Creates the store folder when it is missing. ERROR_SUCCESS, or
// ERROR_ACCESS_DENIED when it cannot be created.
DWORD EnsureStoreDir(const std::string& dir);

} // namespace kvwin
