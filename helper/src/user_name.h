// The account name of the security context of the calling thread.
#pragma once

#include <string>

namespace kvhelper {

// The name in the ANSI code page; "" when it cannot be read.
std::string CurrentUserName();

} // namespace kvhelper
