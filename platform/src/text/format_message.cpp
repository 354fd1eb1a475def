// FormatMessageA over the system's message table: the texts of the system
// error codes and HRESULTs the components can meet, in Windows' English
// wording, each ending with the "\r\n" that Windows' texts carry.
//
// Only FORMAT_MESSAGE_FROM_SYSTEM is served; the texts have no inserts, so
// FORMAT_MESSAGE_IGNORE_INSERTS changes nothing. A maximum width of
// FORMAT_MESSAGE_MAX_WIDTH_MASK drops the line end, as on Windows; other
// widths are not applied. The language is not looked at: every text is
// U.S. English. An HRESULT of FACILITY_WIN32 has the text of its code.
#include <algorithm>
#include <cstring>
#include <iterator>

#include <errhandlingapi.h>
#include <winbase.h>

namespace {

struct SystemMessage {
    DWORD code;
    const char* text;
};

// Sorted by code.
constexpr SystemMessage kMessages[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {11, "An attempt was made to load a program with an incorrect format."},
    {13, "The data is invalid."},
    {14, "Not enough memory resources are available to complete this operation."},
    {19, "The media is write protected."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {33, "The process cannot access the file because another process has locked a portion of "
         "the file."},
    {38, "Reached the end of the file."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {80, "The file exists."},
    {86, "The specified network password is not correct."},
    {87, "The parameter is incorrect."},
    {109, "The pipe has been ended."},
    {111, "The file name is too long."},
    {112, "There is not enough space on the disk."},
    {120, "This function is not supported on this system."},
    {121, "The semaphore timeout period has expired."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {126, "The specified module could not be found."},
    {127, "The specified procedure could not be found."},
    {145, "The directory is not empty."},
    {170, "The requested resource is in use."},
    {183, "Cannot create a file when that file already exists."},
    {206, "The filename or extension is too long."},
    {234, "More data is available."},
    {258, "The wait operation timed out."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {298, "Too many posts were made to a semaphore."},
    {1004, "Invalid flags."},
    {1010, "The configuration registry key is invalid."},
    {1011, "The configuration registry key could not be opened."},
    {1012, "The configuration registry key could not be read."},
    {1013, "The configuration registry key could not be written."},
    {1015, "The registry is corrupted. The structure of one of the files containing registry "
           "data is corrupted, or the system's memory image of the file is corrupted, or the "
           "file could not be recovered because the alternate copy or log was absent or "
           "corrupted."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1021, "Cannot create a stable subkey under a volatile parent key."},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page."},
    {1300, "Not all privileges or groups referenced are assigned to the caller."},
    {1332, "No mapping between account names and security IDs was done."},
    {1336, "The access control list (ACL) structure is invalid."},
    {1337, "The security ID structure is invalid."},
    {1338, "The security descriptor structure is invalid."},
    {1376, "The specified local group does not exist."},
    {1378, "The specified account name is already a member of the group."},
    {1387, "A new member could not be added to or removed from the local group because the "
           "member does not exist."},
    {1388, "A new member could not be added to a local group because the member has the wrong "
           "account type."},
    {1460, "This operation returned because the timeout period expired."},
    {0x8000000A, "The data necessary to complete this operation is not yet available."},
    {0x80004001, "Not implemented."},
    {0x80004002, "No such interface supported."},
    {0x80004003, "Invalid pointer."},
    {0x80004004, "Operation aborted."},
    {0x80004005, "Unspecified error."},
    {0x8000FFFF, "Catastrophic failure."},
    {0x80010106, "Cannot change thread mode after it is set."},
    {0x8001010E, "The application called an interface that was marshalled for a different "
                 "thread."},
    {0x80020001, "Unknown interface."},
    {0x80020003, "Member not found."},
    {0x80020004, "Parameter not found."},
    {0x80020005, "Type mismatch."},
    {0x80020006, "Unknown name."},
    {0x80020007, "No named arguments."},
    {0x80020008, "Bad variable type."},
    {0x80020009, "Exception occurred."},
    {0x8002000A, "Out of present range."},
    {0x8002000B, "Invalid index."},
    {0x8002000C, "Unknown language."},
    {0x8002000D, "Memory is locked."},
    {0x8002000E, "Invalid number of parameters."},
    {0x8002000F, "Parameter not optional."},
    {0x80020010, "Invalid callee."},
    {0x80020011, "Does not support a collection."},
    {0x80020012, "Division by zero."},
    {0x8002801D, "Library not registered."},
    {0x8002802B, "Element not found."},
    {0x80029C4A, "Error loading type library/DLL."},
    {0x80030001, "Unable to perform requested operation."},
    {0x80030005, "Access Denied."},
    {0x80030008, "There is insufficient memory available to complete operation."},
    {0x80030009, "Invalid pointer error."},
    {0x8003001D, "A disk error occurred during a write operation."},
    {0x8003001E, "A disk error occurred during a read operation."},
    {0x80030057, "Invalid parameter error."},
    {0x80030070, "There is insufficient disk space to complete operation."},
    {0x80040110, "Class does not support aggregation (or class object is remote)."},
    {0x80040111, "ClassFactory cannot supply requested class."},
    {0x80040150, "Could not read key from registry."},
    {0x80040151, "Could not write key to registry."},
    {0x80040152, "Could not find the key in the registry."},
    {0x80040153, "Invalid value for registry."},
    {0x80040154, "Class not registered."},
    {0x80040155, "Interface not registered."},
    {0x800401F0, "CoInitialize has not been called."},
    {0x800401F1, "CoInitialize has already been called."},
    {0x800401F3, "Invalid class string."},
    {0x800401F5, "Application not found."},
    {0x800401F8, "DLL for class not found."},
    {0x800401F9, "Error in the DLL."},
    {0x800401FA, "Wrong OS or OS version for application."},
    {0x800401FB, "Object is not registered."},
    {0x800401FC, "Object is already registered."},
    {0x80090001, "Bad UID."},
    {0x80090002, "Bad Hash."},
    {0x80090003, "Bad Key."},
    {0x80090004, "Bad Length."},
    {0x80090005, "Bad Data."},
    {0x80090006, "Invalid Signature."},
    {0x80090008, "Invalid algorithm specified."},
    {0x80090009, "Invalid flags specified."},
    {0x8009000A, "Invalid type specified."},
    {0x8009000B, "Key not valid for use in specified state."},
    {0x8009000D, "Key does not exist."},
    {0x8009000E, "Insufficient memory available for the operation."},
    {0x8009000F, "Object already exists."},
    {0x80090010, "Access denied."},
    {0x80090014, "Invalid provider type specified."},
    {0x80090016, "Keyset does not exist"},
    {0x80090017, "Provider type not defined."},
    {0x80090019, "The keyset is not defined."},
    {0x8009001F, "The Keyset parameter is invalid."},
    {0x80090020, "An internal error occurred."},
};

static_assert(std::is_sorted(std::begin(kMessages), std::end(kMessages),
                             [](const SystemMessage& a, const SystemMessage& b) {
                                 return a.code < b.code;
                             }));

constexpr char kLineEnd[] = "\r\n";

const char* FindText(DWORD code) {
    auto found = std::lower_bound(std::begin(kMessages), std::end(kMessages), code,
                                  [](const SystemMessage& m, DWORD c) { return m.code < c; });
    if (found != std::end(kMessages) && found->code == code)
        return found->text;
    // An HRESULT made from a system error code (FACILITY_WIN32).
    if ((code & 0xFFFF0000u) == 0x80070000u)
        return FindText(code & 0xFFFFu);
    return nullptr;
}

DWORD Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

} // namespace

extern "C" DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId,
                                       DWORD /*dwLanguageId*/, LPSTR lpBuffer, DWORD nSize,
                                       void* /*Arguments*/) {
    if (!(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) ||
        (dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)))
        return Fail(ERROR_INVALID_PARAMETER);
    if (lpBuffer == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    const char* text = FindText(dwMessageId);
    if (text == nullptr)
        return Fail(ERROR_MR_MID_NOT_FOUND);
    bool oneLine = (dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK;
    size_t textLength = std::strlen(text);
    size_t length = textLength + (oneLine ? 0 : std::strlen(kLineEnd));
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // lpBuffer is where the new block's address goes; nSize is its least size.
        size_t size = std::max<size_t>(length + 1, nSize);
        auto* block = static_cast<char*>(LocalAlloc(LMEM_FIXED, size));
        if (block == nullptr)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        std::memcpy(block, text, textLength);
        std::memcpy(block + textLength, kLineEnd, length - textLength);
        block[length] = '\0';
        *reinterpret_cast<char**>(lpBuffer) = block;
        return static_cast<DWORD>(length);
    }
    if (nSize < length + 1)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(lpBuffer, text, textLength);
    std::memcpy(lpBuffer + textLength, kLineEnd, length - textLength);
    lpBuffer[length] = '\0';
    return static_cast<DWORD>(length);
}
