// Saving one uploaded file into the target directory: under a fitted name,
// created new with no sharing so that no other upload can take or mix into
// it, with a number added when the name is taken. The outcome is the name
// the page reads back and the message of how it went.
#pragma once

#include <string>

#include "multipart_body.h"

namespace kvhelper {

struct UploadOutcome {
    std::u16string fileName;
    std::string message; // in the ANSI code page
};

// `directory` is the target folder without a trailing backslash,
// `clientName` the client's file name without its directory part,
// `content` the bytes to write, written straight from where they are.
UploadOutcome SaveUploadedFile(const std::u16string& directory, const std::u16string& clientName,
                               Bytes content);

} // namespace kvhelper
