// Fuzz target: DIME messages from the toolkit's writer, read back by the
// tests' reader (written separately from the message format). The input
// gives the chunk limit and the payloads; every message written must read
// back as exactly those payloads, and a refused payload must write nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dime_reader.h"
#include "dime_writer.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    size_t Byte() { return at < size ? data[at++] : 0; }
    std::string Text(size_t length) {
        length = std::min(length, size - at);
        std::string text(reinterpret_cast<const char*>(data + at), length);
        at += length;
        return text;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kvwin::soap;
    Input input{data, size};
    const size_t chunkLimit = input.Byte() % 17; // 0: never split
    struct Part {
        DimeTypeFormat format;
        std::string type, id, data;
    };
    std::vector<Part> parts;
    while (input.at < input.size && parts.size() < 8) {
        const size_t format = 1 + input.Byte() % 4;
        Part part{static_cast<DimeTypeFormat>(format), {}, {}, {}};
        if (part.format == DimeTypeFormat::MediaType || part.format == DimeTypeFormat::AbsoluteUri)
            part.type = input.Text(input.Byte() % 12);
        part.id = input.Text(input.Byte() % 6);
        if (part.format != DimeTypeFormat::None)
            part.data = input.Text(input.Byte() * 4 + input.Byte() % 4);
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        return 0;

    std::string message;
    DimeWriter writer(
        [&](const void* bytes, size_t count) {
            message.append(static_cast<const char*>(bytes), count);
            return S_OK;
        },
        chunkLimit);
    for (size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        size_t at = 0;
        const HRESULT hr = writer.WritePayload(
            {part.format, part.type, part.id, part.data.size()},
            [&](void* into, size_t count) {
                part.data.copy(static_cast<char*>(into), count, at);
                at += count;
                return S_OK;
            },
            i + 1 == parts.size());
        if (FAILED(hr))
            std::abort();
    }
    const kvwin::soap::test::DimeReadMessage read = kvwin::soap::test::ReadDime(message);
    if (!read.problem.empty() || read.payloads.size() != parts.size())
        std::abort();
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& back = read.payloads[i];
        if (back.typeFormat != static_cast<int>(parts[i].format) || back.type != parts[i].type ||
            back.id != parts[i].id || back.data != parts[i].data)
            std::abort();
    }
    uint64_t expected = 0;
    for (const Part& part : parts)
        expected += DimeWriter::PayloadBytes({part.format, part.type, part.id, part.data.size()},
                                             chunkLimit);
    if (message.size() % 4 != 0 || message.size() != expected)
        std::abort();
    return 0;
}
