// A system error code as a page may show it: the number and, for a code the
// system has a text for, that text.
#pragma once

#include <string>

#include <windef.h>

namespace dbadmin {

// "error 5: Access is denied." and the like; "error N" for other codes.
std::string DescribeSystemError(DWORD code);

} // namespace dbadmin
