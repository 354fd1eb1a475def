// The walk over an upload body's parts, each part once: a part with a file
// name is saved, a named part is entered in the form-field table. The file
// step of a part comes before its field step; as the table is not read
// while the walk runs, this is the same as saving every file first and
// collecting the fields after, at the cost of one search through the body.
#pragma once

#include <optional>
#include <string>

#include <windef.h>

#include "form_fields.h"
#include "multipart_body.h"
#include "upload_file.h"

namespace kvhelper {

struct WalkResult {
    // The outcome of the last file part; none when the body has no part
    // with a (non-empty) file name.
    std::optional<UploadOutcome> lastUpload;
    // False when a part could not be found where one must begin (the
    // entries added before stay).
    bool fieldsComplete = true;
};

// Saves the file parts into `directory` and adds the named parts to
// `fields`: a file part's value is the client's file name as sent, any
// other part's its content up to the first NUL.
WalkResult SaveFilesAndFillForm(const MultipartBody& body, const std::u16string& directory,
                                UINT codePage, FormFields* fields);

} // namespace kvhelper
