// Host facts in Windows terms: which Windows error a Unix errno stands for,
// and whether a path counts as write-protected. The second is stricter than
// access(2): a file or folder with no write permission bit at all is
// read-only for everyone, root included, as the read-only attribute is on
// Windows. Tests and CI run as root, so this is also what makes a read-only
// machine store or folder testable there.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin {

DWORD WinErrorFromErrno(int err);

// True when the path exists and may not be written by this process.
bool IsWriteProtected(const std::string& path);

// The folder part of a host path ("." when it has no slash).
std::string ParentDir(const std::string& path);

} // namespace kvwin
