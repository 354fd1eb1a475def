// UTF-8 to and from 16-bit text for the tool: the command line, the
// scripts and what the tool writes are UTF-8, the Windows calls take
// 16-bit text.
#pragma once

#include <string>
#include <string_view>

namespace kvwin {

// Invalid input reads as U+FFFD, as MultiByteToWideChar makes it.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

} // namespace kvwin
