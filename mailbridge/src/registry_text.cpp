// The fixed-size text reads of the host's registry values.
#include "registry_text.h"

#include <vector>

namespace kvmailbridge {

std::optional<std::string> ReadTextValue(HKEY key, const char* name, DWORD bufferSize) {
    std::vector<char> buffer(bufferSize, '\0');
    DWORD type = 0;
    DWORD size = bufferSize;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (size > bufferSize)
        return std::nullopt;
    std::string text(buffer.data(), size);
    const size_t end = text.find('\0');
    if (end == std::string::npos) {
        // No terminator among the bytes: it needs one more byte of room.
        if (size >= bufferSize)
            return std::nullopt;
        return text;
    }
    return text.substr(0, end);
}

} // namespace kvmailbridge
