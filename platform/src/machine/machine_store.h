// The machine store's files and whether this process may write them; where
// the store is, is public (<kvwin/machine_store.h>).
#pragma once

#include <string>

#include <kvwin/machine_store.h>
#include <windef.h>

namespace kvwin {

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
