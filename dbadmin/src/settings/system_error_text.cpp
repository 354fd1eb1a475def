// The texts of the system error codes that dbadmin's registry writes meet:
// a store that may not be written, one held locked past its time-out, a full
// disk, too little memory.
#include "settings/system_error_text.h"

#include <winerror.h>

namespace dbadmin {
namespace {

struct ErrorText {
    DWORD code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened."},
    {ERROR_CANTREAD, "The configuration registry key could not be read."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_REGISTRY_CORRUPT, "The structure of one of the files containing registry data is "
                             "corrupted."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
};

} // namespace

std::string DescribeSystemError(DWORD code) {
    std::string description = "error " + std::to_string(code);
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code == code)
            return description + ": " + entry.text;
    }
    return description;
}

} // namespace dbadmin
