// The byte rules of an upload body. The boundary is whatever the body's
// first line holds; a part runs from one occurrence of it to the next (or
// to the end); its header region ends at the first empty line; attributes
// are found by searching the header region for name= or filename=, not by
// reading header lines. Every search is a first-occurrence byte search, so
// a body costs time in proportion to its size.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace kvhelper {

using Bytes = std::span<const unsigned char>;

// Offset of the first occurrence of `pattern` in `range`; none when there
// is none, also when the range is shorter than the pattern. An empty
// pattern is found at 0.
std::optional<size_t> FindBytes(Bytes range, std::string_view pattern);

// Slices of a body, as offsets into it.
struct Slice {
    size_t start = 0;
    size_t length = 0;
};

class MultipartBody {
  public:
    // The body's boundary line: the bytes before its first CR LF. None when
    // the body has no CR LF or its first line is empty.
    static std::optional<MultipartBody> Open(Bytes body);

    Bytes body() const { return body_; }
    std::string_view boundary() const { return boundary_; }

    // The part whose boundary occurs first at or after `position`: up to the
    // next occurrence after the boundary bytes, or to the end of the body.
    std::optional<Slice> FindNextPart(size_t position) const;

    // The content of a part: the bytes after its first CR LF CR LF, less the
    // CR LF that precedes the next boundary. None when the part has no empty
    // line; empty when fewer than two bytes follow it.
    std::optional<Slice> PartData(Slice part) const;

    // The bytes of a header attribute (the marker "name=" or "filename="):
    // after the marker and the one byte that follows it, up to the next
    // double quote inside the header region. None when the part has no
    // header region, the marker or the closing quote is missing, or the
    // value is empty.
    std::optional<Slice> HeaderAttribute(Slice part, std::string_view marker) const;

    // The filename attribute after its last backslash or slash byte; none as
    // for HeaderAttribute.
    std::optional<Slice> PartFileName(Slice part) const;

    Bytes Of(Slice slice) const { return body_.subspan(slice.start, slice.length); }

  private:
    MultipartBody(Bytes body, std::string_view boundary) : body_(body), boundary_(boundary) {}

    // Length of the header region (the offset of the CR LF CR LF in the
    // part); none when the part has none.
    std::optional<size_t> HeaderLength(Slice part) const;

    Bytes body_;
    std::string_view boundary_;
};

inline constexpr std::string_view kNameMarker = "name=";
inline constexpr std::string_view kFileNameMarker = "filename=";

} // namespace kvhelper
