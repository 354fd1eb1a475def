// The process-wide message buffer: a fixed array of 1024 bytes and the lock
// that every writer and reader takes.
#include "bridge_messages.h"

#include <stringapiset.h>
#include <winnls.h>

#include <cstring>
#include <mutex>

namespace kvmailbridge {

namespace {

struct Buffer {
    std::mutex lock;
    char text[kBridgeMessagesSize] = {};
    size_t length = 0;
};

// Never destroyed: a mail object may still write while the process exits.
Buffer& TheBuffer() {
    static Buffer* buffer = new Buffer;
    return *buffer;
}

void AppendLocked(Buffer& buffer, std::string_view text) {
    if (text.empty() || text.size() > kBridgeMessagesMaxText - buffer.length)
        return;
    std::memcpy(buffer.text + buffer.length, text.data(), text.size());
    buffer.length += text.size();
    buffer.text[buffer.length] = '\0';
}

void ReplaceLocked(Buffer& buffer, std::string_view text) {
    buffer.length = 0;
    buffer.text[0] = '\0';
    AppendLocked(buffer, text.substr(0, kBridgeMessagesMaxText));
}

std::string ReadLocked(const Buffer& buffer) {
    return std::string(buffer.text, buffer.length);
}

} // namespace

namespace BridgeMessages {

void Append(std::string_view text) {
    Buffer& buffer = TheBuffer();
    std::lock_guard<std::mutex> hold(buffer.lock);
    AppendLocked(buffer, text);
}

void Replace(std::string_view text) {
    Buffer& buffer = TheBuffer();
    std::lock_guard<std::mutex> hold(buffer.lock);
    ReplaceLocked(buffer, text);
}

void Clear() {
    Replace({});
}

std::string Read() {
    Buffer& buffer = TheBuffer();
    std::lock_guard<std::mutex> hold(buffer.lock);
    return ReadLocked(buffer);
}

std::string AppendAndRead(std::string_view text) {
    Buffer& buffer = TheBuffer();
    std::lock_guard<std::mutex> hold(buffer.lock);
    AppendLocked(buffer, text);
    return ReadLocked(buffer);
}

std::string ReplaceAndRead(std::string_view text) {
    Buffer& buffer = TheBuffer();
    std::lock_guard<std::mutex> hold(buffer.lock);
    ReplaceLocked(buffer, text);
    return ReadLocked(buffer);
}

} // namespace BridgeMessages

std::u16string WidenAnsi(const std::string& text) {
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (wide <= 0)
        return {};
    std::u16string result(static_cast<size_t>(wide), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), length, result.data(), wide);
    return result;
}

} // namespace kvmailbridge
