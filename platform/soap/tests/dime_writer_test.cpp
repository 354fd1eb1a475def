// The DIME writer, byte for byte: record headers (version, MB/ME/CF,
// TYPE_T, lengths), padding of ID, type and data, chunking at the limit,
// and the payloads it refuses. Each message is also read back by the
// test's own reader.
#include <gtest/gtest.h>

#include <string>

#include "dime_reader.h"
#include "dime_writer.h"

namespace kvwin::soap {
namespace {

// Writes payloads (the data given as text) with the chunk limit.
struct Written {
    HRESULT hr = S_OK;
    std::string bytes;
};

Written Write(size_t chunkLimit, std::initializer_list<std::pair<DimePayload, std::string>> parts) {
    Written out;
    DimeWriter writer(
        [&](const void* data, size_t size) {
            out.bytes.append(static_cast<const char*>(data), size);
            return S_OK;
        },
        chunkLimit);
    size_t index = 0;
    for (const auto& part : parts) {
        const std::string& data = part.second;
        DimePayload sized = part.first;
        sized.size = data.size();
        size_t at = 0;
        out.hr = writer.WritePayload(
            sized,
            [&](void* into, size_t size) {
                data.copy(static_cast<char*>(into), size, at);
                at += size;
                return S_OK;
            },
            ++index == parts.size());
        if (FAILED(out.hr))
            break;
    }
    return out;
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(DimeWriterTest, TwoPayloadsAreTwoPaddedRecordsFromMbToMe) {
    const Written written =
        Write(0, {{{DimeTypeFormat::AbsoluteUri, "urn:x", "", 0}, "abcde"},
                  {{DimeTypeFormat::MediaType, "text/plain", "id1", 0}, "xyz"}});
    ASSERT_EQ(written.hr, S_OK);
    const std::string expected = Bytes({0x0C, 0x20, 0, 0, 0, 0, 0, 5, 0, 0, 0, 5}) + "urn:x" +
                                 Bytes({0, 0, 0}) + "abcde" + Bytes({0, 0, 0}) +
                                 Bytes({0x0A, 0x10, 0, 0, 0, 3, 0, 10, 0, 0, 0, 3}) + "id1" +
                                 Bytes({0}) + "text/plain" + Bytes({0, 0}) + "xyz" + Bytes({0});
    EXPECT_EQ(written.bytes, expected);
    const test::DimeReadMessage read = test::ReadDime(written.bytes);
    EXPECT_EQ(read.problem, "");
    ASSERT_EQ(read.payloads.size(), 2u);
    EXPECT_EQ(read.payloads[1].id, "id1");
}

TEST(DimeWriterTest, APayloadLongerThanTheLimitGoesAsChunksWithTheTypeOnlyOnTheFirst) {
    const Written written = Write(4, {{{DimeTypeFormat::MediaType, "t/x", "", 0}, "0123456789"}});
    ASSERT_EQ(written.hr, S_OK);
    const std::string expected =
        Bytes({0x0D, 0x10, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4}) + "t/x" + Bytes({0}) + "0123" +
        Bytes({0x09, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}) + "4567" +
        Bytes({0x0A, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) + "89" + Bytes({0, 0});
    EXPECT_EQ(written.bytes, expected);
    EXPECT_EQ(DimeWriter::PayloadBytes({DimeTypeFormat::MediaType, "t/x", "", 10}, 4),
              written.bytes.size());
    EXPECT_EQ(DimeWriter::PayloadBytes({DimeTypeFormat::MediaType, "t/x", "", 10}, 0),
              12u + 4 + 12);
    const test::DimeReadMessage read = test::ReadDime(written.bytes);
    EXPECT_EQ(read.problem, "");
    ASSERT_EQ(read.payloads.size(), 1u);
    EXPECT_EQ(read.payloads[0].data, "0123456789");
    EXPECT_EQ(read.records.size(), 3u);
}

TEST(DimeWriterTest, AnEmptyPayloadAndAPayloadOfExactlyTheLimitAreOneRecord) {
    const Written written = Write(4, {{{DimeTypeFormat::Unknown, "", "", 0}, ""},
                                      {{DimeTypeFormat::MediaType, "a/b", "", 0}, "wxyz"}});
    ASSERT_EQ(written.hr, S_OK);
    EXPECT_EQ(written.bytes, Bytes({0x0C, 0x30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                 Bytes({0x0A, 0x10, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4}) + "a/b" +
                                 Bytes({0}) + "wxyz");
}

TEST(DimeWriterTest, PayloadsThatCannotBeRecordsAreRefused) {
    const std::string longType(0x10000, 't');
    struct Case {
        const char* name;
        DimePayload payload;
        std::string data;
    };
    const Case cases[] = {
        {"a type longer than 65535 bytes", {DimeTypeFormat::MediaType, longType, "", 0}, "x"},
        {"an ID longer than 65535 bytes", {DimeTypeFormat::MediaType, "t", longType, 0}, "x"},
        {"a type with TYPE_T unknown", {DimeTypeFormat::Unknown, "t", "", 0}, "x"},
        {"data with TYPE_T none", {DimeTypeFormat::None, "", "", 0}, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Written written = Write(0, {{c.payload, c.data}});
        EXPECT_EQ(written.hr, E_INVALIDARG);
        EXPECT_EQ(written.bytes, "");
    }
}

TEST(DimeWriterTest, ASinkFailureStopsTheMessage) {
    int calls = 0;
    DimeWriter writer([&](const void*, size_t) { return ++calls == 2 ? E_FAIL : S_OK; }, 0);
    const HRESULT hr = writer.WritePayload(
        {DimeTypeFormat::MediaType, "t", "", 3}, [](void*, size_t) { return S_OK; }, true);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace kvwin::soap
