// A system error code as a page may show it: the number and, for the codes
// that the registry and file calls of dbadmin give, the system's own text.
#pragma once

#include <string>

#include <windef.h>

namespace dbadmin {

// "error 5: Access is denied." and the like; "error N" for other codes.
std::string DescribeSystemError(DWORD code);

} // namespace dbadmin
