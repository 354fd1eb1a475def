// Which Windows error a failed host call on a path stands for. The errno
// alone does not say: ENOENT is "path not found" to CreateDirectoryA (a
// folder on the way is missing), but to the calls that look for a file it
// is "file not found" when only the last part is missing and "path not
// found" when a folder on the way is. So each kind of call has its own
// table, looked at before the one common to all.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin {

enum class PathCall {
    OpenFile,        // WinFOpen
    CreateDirectory, // CreateDirectoryA
    FindPath,        // GetFileAttributesA, DeleteFileA
    CreateFile,      // CreateFileA, CreateFileW
};

DWORD PathError(PathCall call, int err, const std::string& hostPath);

} // namespace kvwin
