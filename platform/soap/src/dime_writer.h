// Writes a DIME message (the Direct Internet Message Encapsulation draft,
// version 1): each payload as one record, or as chunk records when it is
// longer than the chunk limit. A record is a 12-byte header (version and
// the MB/ME/CF flags, TYPE_T, the lengths of options, ID, type and data,
// big-endian) followed by the options, ID, type and data, each padded with
// zero bytes to a multiple of 4. MB marks the message's first record, ME
// its last, CF every chunk but a payload's last; chunks after the first
// carry TYPE_T "unchanged" and no ID or type.
#pragma once

#include <windef.h>
#include <winerror.h>

#include <cstdint>
#include <functional>
#include <string_view>

namespace kvwin::soap {

// TYPE_T values of a record.
enum class DimeTypeFormat : uint8_t {
    Unchanged = 0x00,
    MediaType = 0x01,
    AbsoluteUri = 0x02,
    Unknown = 0x03,
    None = 0x04,
};

inline constexpr uint8_t kDimeVersion = 1;
inline constexpr std::string_view kSoapEnvelopeUri = "http://schemas.xmlsoap.org/soap/envelope/";

struct DimePayload {
    DimeTypeFormat format = DimeTypeFormat::Unknown;
    std::string_view type;
    std::string_view id;
    uint64_t size = 0;
};

class DimeWriter {
  public:
    // Writes bytes out; a failure stops the message.
    using Sink = std::function<HRESULT(const void* data, size_t size)>;
    // Reads exactly `size` bytes of the payload into data.
    using Source = std::function<HRESULT(void* data, size_t size)>;

    // chunkLimit 0: a payload is always one record.
    DimeWriter(Sink sink, size_t chunkLimit) : sink_(std::move(sink)), chunkLimit_(chunkLimit) {}

    // Writes one payload; last marks the message's last payload.
    // E_INVALIDARG for a type or ID longer than 65535 bytes, for a type with
    // TYPE_T none or unknown, and for a record longer than 2^32 - 1 bytes.
    HRESULT WritePayload(const DimePayload& payload, const Source& source, bool last);

    // How many bytes WritePayload writes for payload (records, padding).
    static uint64_t PayloadBytes(const DimePayload& payload, size_t chunkLimit);

    // The bytes written so far.
    uint64_t written() const { return written_; }

  private:
    HRESULT WriteRecord(uint8_t flags, DimeTypeFormat format, std::string_view type,
                        std::string_view id, uint32_t dataLength, const Source& source);
    HRESULT Put(const void* data, size_t size);
    HRESULT Pad(uint64_t length);

    Sink sink_;
    size_t chunkLimit_;
    bool first_ = true;
    uint64_t written_ = 0;
};

} // namespace kvwin::soap
