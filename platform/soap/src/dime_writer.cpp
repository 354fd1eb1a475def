// DIME records, written header first and the payload in blocks.
#include "dime_writer.h"

#include <winerror.h>

#include <algorithm>
#include <vector>

namespace kvwin::soap {

namespace {

constexpr uint8_t kMessageBegin = 0x04;
constexpr uint8_t kMessageEnd = 0x02;
constexpr uint8_t kChunkFlag = 0x01;
constexpr size_t kCopyBlock = 64 * 1024;

uint64_t PaddingOf(uint64_t length) {
    return (4 - length % 4) % 4;
}

} // namespace

HRESULT DimeWriter::Put(const void* data, size_t size) {
    if (size == 0)
        return S_OK;
    const HRESULT hr = sink_(data, size);
    if (SUCCEEDED(hr))
        written_ += size;
    return hr;
}

HRESULT DimeWriter::Pad(uint64_t length) {
    static constexpr char kZeros[4] = {};
    return Put(kZeros, static_cast<size_t>(PaddingOf(length)));
}

HRESULT DimeWriter::WriteRecord(uint8_t flags, DimeTypeFormat format, std::string_view type,
                                std::string_view id, uint32_t dataLength, const Source& source) {
    const uint8_t header[12] = {
        static_cast<uint8_t>((kDimeVersion << 3) | flags),
        static_cast<uint8_t>(static_cast<uint8_t>(format) << 4),
        0, // no options
        0,
        static_cast<uint8_t>(id.size() >> 8),
        static_cast<uint8_t>(id.size()),
        static_cast<uint8_t>(type.size() >> 8),
        static_cast<uint8_t>(type.size()),
        static_cast<uint8_t>(dataLength >> 24),
        static_cast<uint8_t>(dataLength >> 16),
        static_cast<uint8_t>(dataLength >> 8),
        static_cast<uint8_t>(dataLength),
    };
    HRESULT hr = Put(header, sizeof(header));
    if (SUCCEEDED(hr))
        hr = Put(id.data(), id.size());
    if (SUCCEEDED(hr))
        hr = Pad(id.size());
    if (SUCCEEDED(hr))
        hr = Put(type.data(), type.size());
    if (SUCCEEDED(hr))
        hr = Pad(type.size());
    if (FAILED(hr))
        return hr;

    std::vector<char> block;
    try {
        block.resize(std::min<size_t>(dataLength, kCopyBlock));
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    for (uint64_t left = dataLength; left > 0;) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        if (FAILED(hr = source(block.data(), count)) || FAILED(hr = Put(block.data(), count)))
            return hr;
        left -= count;
    }
    return Pad(dataLength);
}

uint64_t DimeWriter::PayloadBytes(const DimePayload& payload, size_t chunkLimit) {
    const uint64_t first = 12 + payload.id.size() + PaddingOf(payload.id.size()) +
                           payload.type.size() + PaddingOf(payload.type.size());
    if (!chunkLimit || payload.size <= chunkLimit)
        return first + payload.size + PaddingOf(payload.size);
    const uint64_t chunks = (payload.size + chunkLimit - 1) / chunkLimit;
    const uint64_t last = payload.size - (chunks - 1) * chunkLimit;
    return first + 12 * (chunks - 1) + (chunks - 1) * (chunkLimit + PaddingOf(chunkLimit)) + last +
           PaddingOf(last);
}

HRESULT DimeWriter::WritePayload(const DimePayload& payload, const Source& source, bool last) {
    if (payload.type.size() > 0xFFFF || payload.id.size() > 0xFFFF)
        return E_INVALIDARG;
    if ((payload.format == DimeTypeFormat::None || payload.format == DimeTypeFormat::Unknown ||
         payload.format == DimeTypeFormat::Unchanged) &&
        !payload.type.empty())
        return E_INVALIDARG;
    if (payload.format == DimeTypeFormat::None && payload.size != 0)
        return E_INVALIDARG;
    const uint64_t limit = chunkLimit_ ? chunkLimit_ : 0xFFFFFFFFull;
    if (!chunkLimit_ && payload.size > limit)
        return E_INVALIDARG;

    uint64_t left = payload.size;
    bool firstChunk = true;
    do {
        const uint64_t length = std::min<uint64_t>(left, limit);
        left -= length;
        uint8_t flags = 0;
        if (first_)
            flags |= kMessageBegin;
        if (left > 0)
            flags |= kChunkFlag;
        else if (last)
            flags |= kMessageEnd;
        const HRESULT hr = firstChunk ? WriteRecord(flags, payload.format, payload.type, payload.id,
                                                    static_cast<uint32_t>(length), source)
                                      : WriteRecord(flags, DimeTypeFormat::Unchanged, {}, {},
                                                    static_cast<uint32_t>(length), source);
        if (FAILED(hr))
            return hr;
        first_ = false;
        firstChunk = false;
    } while (left > 0);
    return S_OK;
}

} // namespace kvwin::soap
