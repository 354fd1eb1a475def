// The one place where a Windows path becomes a path of this host.
#pragma once

#include <string>

// Every backslash turns into a slash; nothing else of the path changes.
std::string ToHostPath(const char* windowsPath);
