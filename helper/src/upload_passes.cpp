// The file step and the field step of each part.
#include "upload_passes.h"

#include <winnls.h>

#include "code_page_text.h"

namespace kvhelper {

namespace {

// Saves the part's file when it names one; none otherwise.
std::optional<UploadOutcome> SaveFilePart(const MultipartBody& body, Slice part,
                                          const std::u16string& directory, UINT codePage) {
    std::optional<Slice> fileName = body.PartFileName(part);
    if (!fileName)
        return std::nullopt;
    // A name that ends in a slash, or one the code page cannot decode,
    // leaves nothing to save under.
    std::u16string clientName = DecodeBytes(body.Of(*fileName), codePage);
    if (clientName.empty())
        return std::nullopt;
    std::optional<Slice> content = body.PartData(part);
    return SaveUploadedFile(directory, clientName, content ? body.Of(*content) : Bytes());
}

void AddFieldPart(const MultipartBody& body, Slice part, UINT codePage, FormFields* fields) {
    std::optional<Slice> name = body.HeaderAttribute(part, kNameMarker);
    if (!name)
        return;
    std::u16string value;
    if (std::optional<Slice> fileName = body.HeaderAttribute(part, kFileNameMarker)) {
        value = DecodeBytes(body.Of(*fileName), CP_ACP);
    } else if (std::optional<Slice> content = body.PartData(part)) {
        value = DecodeBytes(body.Of(*content), codePage);
        const size_t nul = value.find(u'\0');
        if (nul != std::u16string::npos)
            value.resize(nul);
    }
    fields->Add(DecodeBytes(body.Of(*name), CP_ACP), value);
}

} // namespace

WalkResult SaveFilesAndFillForm(const MultipartBody& body, const std::u16string& directory,
                                UINT codePage, FormFields* fields) {
    WalkResult result;
    size_t position = 0;
    while (position < body.body().size()) {
        std::optional<Slice> part = body.FindNextPart(position);
        if (!part) {
            result.fieldsComplete = false;
            break;
        }
        position = part->start + part->length;
        if (std::optional<UploadOutcome> outcome = SaveFilePart(body, *part, directory, codePage))
            result.lastUpload = std::move(outcome);
        AddFieldPart(body, *part, codePage, fields);
    }
    return result;
}

} // namespace kvhelper
