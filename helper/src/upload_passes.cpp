// The file pass and the field pass.
#include "upload_passes.h"

#include <winnls.h>

#include "code_page_text.h"

namespace kvhelper {

std::optional<UploadOutcome> SaveFileParts(const MultipartBody& body,
                                           const std::u16string& directory, UINT codePage) {
    std::optional<UploadOutcome> last;
    size_t position = 0;
    while (position < body.body().size()) {
        std::optional<Slice> part = body.FindNextPart(position);
        if (!part)
            break;
        position = part->start + part->length;
        std::optional<Slice> fileName = body.PartFileName(*part);
        if (!fileName)
            continue;
        // A name that ends in a slash, or one the code page cannot decode,
        // leaves nothing to save under.
        std::u16string clientName = DecodeBytes(body.Of(*fileName), codePage);
        if (clientName.empty())
            continue;
        std::optional<Slice> content = body.PartData(*part);
        last = SaveUploadedFile(directory, clientName, content ? body.Of(*content) : Bytes());
    }
    return last;
}

bool FillFormFields(const MultipartBody& body, UINT codePage, FormFields* fields) {
    size_t position = 0;
    while (position < body.body().size()) {
        std::optional<Slice> part = body.FindNextPart(position);
        if (!part)
            return false;
        position = part->start + part->length;
        std::optional<Slice> name = body.HeaderAttribute(*part, kNameMarker);
        if (!name)
            continue;
        std::u16string value;
        if (std::optional<Slice> fileName = body.HeaderAttribute(*part, kFileNameMarker)) {
            value = DecodeBytes(body.Of(*fileName), CP_ACP);
        } else if (std::optional<Slice> content = body.PartData(*part)) {
            value = DecodeBytes(body.Of(*content), codePage);
            const size_t nul = value.find(u'\0');
            if (nul != std::u16string::npos)
                value.resize(nul);
        }
        fields->Add(DecodeBytes(body.Of(*name), CP_ACP), value);
    }
    return true;
}

} // namespace kvhelper
