// A system error code with the system's own text (FormatMessageA), for the
// pages that report a registry or file call that failed.
#include "settings/system_error_text.h"

#include <winbase.h>

namespace dbadmin {

std::string DescribeSystemError(DWORD code) {
    std::string description = "error " + std::to_string(code);
    char text[512];
    // The maximum-width flag leaves out the line end that the texts carry.
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                      FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                  nullptr, code, 0, text, sizeof(text), nullptr);
    if (length > 0)
        description += ": " + std::string(text, length);
    return description;
}

} // namespace dbadmin
