// Appending to a document text: room first, then the pieces.
#include "document_text.h"

#include <algorithm>

#include "xml_escape.h"

namespace kvemailadd {

DecimalText::DecimalText(SHORT value) {
    int magnitude = value < 0 ? -static_cast<int>(value) : value;
    start_ = std::size(digits_);
    do {
        digits_[--start_] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        digits_[--start_] = u'-';
}

VbError DocumentText::Reserve(size_t extra) noexcept {
    if (extra > maxLength_ - text_.size())
        return VbError::OutOfMemory;
    const size_t needed = text_.size() + extra;
    if (needed <= text_.capacity())
        return VbError::None;
    const size_t doubled = std::min(maxLength_, text_.capacity() * 2);
    return CatchOutOfMemory([&] {
        text_.reserve(std::max(needed, doubled));
        return VbError::None;
    });
}

VbError DocumentText::Append(std::initializer_list<Piece> pieces) noexcept {
    size_t extra = 0;
    for (const Piece& piece : pieces) {
        const size_t length = piece.escape ? EscapedLength(piece.text) : piece.text.size();
        if (length > maxLength_ - extra)
            return VbError::OutOfMemory;
        extra += length;
    }
    if (VbError error = Reserve(extra); error != VbError::None)
        return error;
    // Within the reserved capacity nothing below allocates.
    for (const Piece& piece : pieces) {
        if (piece.escape)
            AppendEscaped(text_, piece.text);
        else
            text_.append(piece.text);
    }
    return VbError::None;
}

VbError DocumentText::Append(const DocumentText& other) noexcept {
    // Appending a text to itself reads it while it grows: take its view
    // only after the room is made.
    if (VbError error = Reserve(other.text_.size()); error != VbError::None)
        return error;
    text_.append(other.text_.data(), other.text_.size());
    return VbError::None;
}

} // namespace kvemailadd
