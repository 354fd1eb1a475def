// The byte searches of an upload body, all through memmem.
#include "multipart_body.h"

#include <cstring>

namespace kvhelper {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEmptyLine = "\r\n\r\n";
// The empty line before the content and the line end before the next
// boundary are not content.
constexpr size_t kFramingBytes = 6;

} // namespace

std::optional<size_t> FindBytes(Bytes range, std::string_view pattern) {
    if (pattern.size() > range.size())
        return std::nullopt;
    if (pattern.empty())
        return 0;
    const void* hit = memmem(range.data(), range.size(), pattern.data(), pattern.size());
    if (hit == nullptr)
        return std::nullopt;
    return static_cast<size_t>(static_cast<const unsigned char*>(hit) - range.data());
}

std::optional<MultipartBody> MultipartBody::Open(Bytes body) {
    std::optional<size_t> lineEnd = FindBytes(body, kLineEnd);
    if (!lineEnd || *lineEnd == 0)
        return std::nullopt;
    return MultipartBody(body,
                         std::string_view(reinterpret_cast<const char*>(body.data()), *lineEnd));
}

std::optional<Slice> MultipartBody::FindNextPart(size_t position) const {
    if (position >= body_.size())
        return std::nullopt;
    std::optional<size_t> start = FindBytes(body_.subspan(position), boundary_);
    if (!start)
        return std::nullopt;
    const size_t partStart = position + *start;
    const size_t searchFrom = partStart + boundary_.size();
    std::optional<size_t> next = FindBytes(body_.subspan(searchFrom), boundary_);
    const size_t partEnd = next ? searchFrom + *next : body_.size();
    return Slice{partStart, partEnd - partStart};
}

std::optional<size_t> MultipartBody::HeaderLength(Slice part) const {
    return FindBytes(Of(part), kEmptyLine);
}

std::optional<Slice> MultipartBody::PartData(Slice part) const {
    std::optional<size_t> header = HeaderLength(part);
    if (!header)
        return std::nullopt;
    const size_t start = part.start + *header + kEmptyLine.size();
    const size_t after = part.length - *header;
    // A part cut short after its empty line has no content.
    const size_t length = after > kFramingBytes ? after - kFramingBytes : 0;
    return Slice{start, length};
}

std::optional<Slice> MultipartBody::HeaderAttribute(Slice part, std::string_view marker) const {
    std::optional<size_t> header = HeaderLength(part);
    if (!header)
        return std::nullopt;
    Bytes region = body_.subspan(part.start, *header);
    std::optional<size_t> found = FindBytes(region, marker);
    // The byte after the marker is the opening quote, whatever it holds.
    if (!found || *found + marker.size() + 1 > region.size())
        return std::nullopt;
    const size_t valueStart = *found + marker.size() + 1;
    std::optional<size_t> quote = FindBytes(region.subspan(valueStart), "\"");
    if (!quote || *quote == 0)
        return std::nullopt;
    return Slice{part.start + valueStart, *quote};
}

std::optional<Slice> MultipartBody::PartFileName(Slice part) const {
    std::optional<Slice> value = HeaderAttribute(part, kFileNameMarker);
    if (!value)
        return std::nullopt;
    Bytes bytes = Of(*value);
    size_t cut = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\\' || bytes[i] == '/')
            cut = i + 1;
    }
    return Slice{value->start + cut, value->length - cut};
}

} // namespace kvhelper
