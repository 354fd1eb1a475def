// A text of the add-record document that grows by appending in place. Each
// append is one concatenation of pieces: room for all of them is made first,
// so an append either adds every piece or, when memory runs out or the text
// would grow past what an automation string can hold, adds nothing.
#pragma once

#include <windef.h>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "vb_error.h"

namespace kvemailadd {

// The most characters an automation string holds (its byte length is a
// 32-bit count).
inline constexpr size_t kMaxTextLength = 0x7FFFFFFF;

// One piece of an append: a fixed text, or a caller's value to be escaped.
struct Piece {
    constexpr Piece(std::u16string_view text, bool escape = false) : text(text), escape(escape) {}
    Piece(const std::u16string& text) : text(text), escape(false) {}

    std::u16string_view text;
    bool escape;
};

inline Piece Escaped(std::u16string_view text) {
    return Piece(text, true);
}

// A 16-bit counter written as decimal digits (with a minus sign if negative).
class DecimalText {
  public:
    explicit DecimalText(SHORT value);
    std::u16string_view view() const { return {digits_ + start_, std::size(digits_) - start_}; }
    operator Piece() const { return {view(), false}; }

  private:
    char16_t digits_[8];
    size_t start_;
};

class DocumentText {
  public:
    explicit DocumentText(size_t maxLength = kMaxTextLength) : maxLength_(maxLength) {}

    const std::u16string& text() const { return text_; }
    size_t maxLength() const { return maxLength_; }
    bool empty() const { return text_.empty(); }

    // Appends the pieces in order as one concatenation.
    VbError Append(std::initializer_list<Piece> pieces) noexcept;
    // Appends another document text.
    VbError Append(const DocumentText& other) noexcept;
    // Empties the text, keeping its room.
    void Clear() noexcept { text_.clear(); }

  private:
    // Makes room for `extra` more characters, growing geometrically.
    VbError Reserve(size_t extra) noexcept;

    std::u16string text_;
    size_t maxLength_;
};

} // namespace kvemailadd
