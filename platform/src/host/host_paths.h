// Host paths in Windows terms: whether a path counts as write-protected, and
// a path's folder. Write protection is stricter than access(2): a file or
// folder with no write permission bit at all is read-only for everyone, root
// included, as the read-only attribute is on Windows. Tests and CI run as
// root, so this is also what makes a read-only machine store or folder
// testable there.
#pragma once

#include <string>
#include <sys/stat.h>

namespace kvwin {

// The read-only attribute: no write permission bit for anyone.
bool HasNoWriteBits(const struct stat& st);

// True when the path exists and may not be written by this process.
bool IsWriteProtected(const std::string& path);

// The folder part of a host path ("." when it has no slash).
std::string ParentDir(const std::string& path);

} // namespace kvwin
