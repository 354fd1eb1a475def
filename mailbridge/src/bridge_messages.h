// BridgeMessages: the one text buffer of the process in which the host and
// every mail object of every thread leave their diagnostic texts. It holds
// single-byte text in the machine's ANSI code page, at most 1023 characters
// (1024 bytes with the terminator). Each operation runs under one
// process-wide lock, so that every text goes in and comes out whole.
#pragma once

#include <string>
#include <string_view>

namespace kvmailbridge {

inline constexpr size_t kBridgeMessagesSize = 1024;
inline constexpr size_t kBridgeMessagesMaxText = kBridgeMessagesSize - 1;

namespace BridgeMessages {

// Appends `text` at the end. A text that does not fit whole is left out, so
// that the buffer only ever holds whole texts.
void Append(std::string_view text);
// Replaces the whole content (cut to the buffer's capacity).
void Replace(std::string_view text);
void Clear();
// The content as it stands.
std::string Read();
// Append or Replace followed by Read, under one hold of the lock.
std::string AppendAndRead(std::string_view text);
std::string ReplaceAndRead(std::string_view text);

} // namespace BridgeMessages

// ANSI text of the buffer widened through the machine's code page, for a
// method's 16-bit result.
std::u16string WidenAnsi(const std::string& text);

} // namespace kvmailbridge
