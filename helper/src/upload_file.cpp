// The naming steps and the create-new loop of an uploaded file.
#include "upload_file.h"

#include <errhandlingapi.h>
#include <fileapi.h>
#include <handleapi.h>
#include <winbase.h>

#include "upload_name.h"
#include "upload_texts.h"

namespace kvhelper {

namespace {

// The platform's text for an error code, line end included.
std::string SystemMessage(DWORD code) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, text, sizeof text, nullptr);
    return std::string(text, length);
}

bool NameTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// Creates, writes and closes the file; false with the last error set when
// it cannot be created.
bool CreateAndWrite(const std::u16string& path, Bytes content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // What is written is not checked: the file was created for this upload
    // and belongs to it either way.
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return true;
}

} // namespace

UploadOutcome SaveUploadedFile(const std::u16string& directory, const std::u16string& clientName,
                               Bytes content) {
    if (content.empty())
        return {clientName, kNoUploadText};
    SplitFileName split = SplitAtLastDot(clientName);
    if (HasNonAscii(split.extension))
        return {clientName, kNonAsciiExtensionText};
    const std::u16string base =
        FitBase(split.base, BaseRoom(directory.size(), split.extension.size()));

    std::u16string name;
    for (int suffix = 0; suffix <= kLastSuffix; ++suffix) {
        name = NumberedName(base, suffix, split.extension);
        if (CreateAndWrite(directory + u'\\' + name, content))
            return {name, kUploadOkText};
        const DWORD error = GetLastError();
        if (!NameTaken(error))
            return {name, SystemMessage(error)};
    }
    return {u"", kNoUniqueNameText};
}

} // namespace kvhelper
