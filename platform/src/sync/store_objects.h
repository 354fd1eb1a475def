// Named objects of the machine store that every process and every account
// of the machine reaches: the folders that hold them and the file name that
// stands for an object's name.
#pragma once

#include <string>
#include <string_view>

#include <windef.h>

namespace kvwin {

// The folder `sub` of the machine store, created when missing with the
// sticky bit and write access for every account (like /tmp): anyone may
// add objects, only their owner may remove them. ERROR_SUCCESS, or
// ERROR_ACCESS_DENIED when the store or the folder is write-protected.
DWORD EnsureSharedStoreFolder(const std::string& sub, std::string* path);

// The same folder for reading: its path, created or not.
std::string SharedStoreFolder(const std::string& sub);

// A file name for an object name: letters, digits, '-', '_' and '.' stay,
// every other byte is written %HH; a name whose escaped form would pass 200
// bytes becomes '~' and the SHA-256 of the name in hexadecimal.
std::string StoreObjectFileName(std::string_view name);

// The Windows error for a failed host call on a store object (open, lock,
// unlink, sem_open).
DWORD StoreObjectError(int err);

} // namespace kvwin
