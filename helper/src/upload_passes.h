// The two passes over an upload body: the file pass saves every part with a
// file name, the field pass enters every named part in the form-field
// table. Both walk the parts from the start, each part once.
#pragma once

#include <optional>
#include <string>

#include <windef.h>

#include "form_fields.h"
#include "multipart_body.h"
#include "upload_file.h"

namespace kvhelper {

// Saves the file parts into `directory`; the outcome of the last one, none
// when the body has no part with a (non-empty) file name.
std::optional<UploadOutcome> SaveFileParts(const MultipartBody& body,
                                           const std::u16string& directory, UINT codePage);

// Adds the named parts to `fields`: a file part's value is the client's
// file name as sent, any other part's its content up to the first NUL.
// False when a part cannot be found where one must begin (the entries
// added so far stay).
bool FillFormFields(const MultipartBody& body, UINT codePage, FormFields* fields);

} // namespace kvhelper
