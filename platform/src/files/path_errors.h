// The Windows error for a path that could not be reached: "path not found"
// when a folder on the way is missing, "file not found" when only the last
// part is.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin {

DWORD MissingPathError(const std::string& hostPath);

} // namespace kvwin
