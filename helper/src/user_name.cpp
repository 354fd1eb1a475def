// KVGetCurrentUserName's query: a buffer of 1024 bytes that belongs to the
// call, so objects on several threads never share one.
#include "user_name.h"

#include <cstring>

#include <winbase.h>

namespace kvhelper {

namespace {
constexpr DWORD kUserNameBuffer = 1024;
}

std::string CurrentUserName() {
    char buffer[kUserNameBuffer];
    DWORD size = sizeof(buffer);
    if (!GetUserNameA(buffer, &size))
        return "";
    return std::string(buffer, strnlen(buffer, sizeof(buffer)));
}

} // namespace kvhelper
