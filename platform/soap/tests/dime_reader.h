// Test support: reads a DIME message back into its payloads, written
// separately from the toolkit's writer, from the message format itself:
// each record is 12 header bytes (VERSION 5 bits, MB, ME, CF; TYPE_T 4
// bits and 4 reserved; OPTIONS_LENGTH, ID_LENGTH, TYPE_LENGTH 16 bits;
// DATA_LENGTH 32 bits; all big-endian), then options, ID, type and data,
// each padded to a multiple of 4 with zero bytes. Chunk records (CF) are
// joined into their payload. Every rule the message breaks is reported.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvwin::soap::test {

struct DimeRecordFacts {
    int version = 0;
    bool begin = false, end = false, chunk = false;
    int typeFormat = 0;
    std::string id, type;
    uint32_t dataLength = 0;
};

struct DimeReadPayload {
    int typeFormat = 0;
    std::string id, type, data;
};

struct DimeReadMessage {
    std::vector<DimeRecordFacts> records;
    std::vector<DimeReadPayload> payloads;
    std::string problem; // empty when the message is well-formed
};

inline DimeReadMessage ReadDime(std::string_view bytes) {
    DimeReadMessage message;
    size_t at = 0;
    auto u16 = [&](size_t p) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[p]) << 8 |
                                     static_cast<uint8_t>(bytes[p + 1]));
    };
    // Takes a padded field; false when the message is too short or the
    // padding is not zero.
    auto field = [&](uint32_t length, std::string& out) {
        const size_t padded = (length + 3u) / 4u * 4u;
        if (bytes.size() - at < padded)
            return false;
        out.assign(bytes.substr(at, length));
        for (size_t p = at + length; p < at + padded; ++p)
            if (bytes[p] != '\0')
                return false;
        at += padded;
        return true;
    };
    bool inChunk = false;
    bool ended = false;
    while (at < bytes.size()) {
        if (ended) {
            message.problem = "bytes after the record with ME";
            return message;
        }
        if (bytes.size() - at < 12) {
            message.problem = "a record header is cut short";
            return message;
        }
        DimeRecordFacts record;
        const uint8_t first = static_cast<uint8_t>(bytes[at]);
        record.version = first >> 3;
        record.begin = first & 0x04;
        record.end = first & 0x02;
        record.chunk = first & 0x01;
        record.typeFormat = static_cast<uint8_t>(bytes[at + 1]) >> 4;
        const uint32_t optionsLength = u16(at + 2);
        const uint32_t idLength = u16(at + 4);
        const uint32_t typeLength = u16(at + 6);
        record.dataLength = u16(at + 8) << 16 | u16(at + 10);
        if ((static_cast<uint8_t>(bytes[at + 1]) & 0x0F) != 0) {
            message.problem = "reserved bits set";
            return message;
        }
        at += 12;
        std::string options, data;
        if (!field(optionsLength, options) || !field(idLength, record.id) ||
            !field(typeLength, record.type) || !field(record.dataLength, data)) {
            message.problem = "a field is cut short or badly padded";
            return message;
        }
        if (record.version != 1) {
            message.problem = "version is not 1";
            return message;
        }
        if (record.begin != message.records.empty()) {
            message.problem = "MB is not on the first record alone";
            return message;
        }
        if (inChunk) {
            if (record.typeFormat != 0 || !record.type.empty() || !record.id.empty()) {
                message.problem = "a chunk after the first carries a type or ID";
                return message;
            }
            message.payloads.back().data += data;
        } else {
            if (record.typeFormat == 0) {
                message.problem = "TYPE_T unchanged outside a chunked payload";
                return message;
            }
            message.payloads.push_back({record.typeFormat, record.id, record.type, data});
        }
        if (record.end && record.chunk) {
            message.problem = "ME on a chunk that is not the last";
            return message;
        }
        inChunk = record.chunk;
        ended = record.end;
        message.records.push_back(record);
    }
    if (!ended)
        message.problem = "no record with ME";
    return message;
}

} // namespace kvwin::soap::test
