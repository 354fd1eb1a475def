// Value data as `kvwin reg add` takes it (/d text) and `kvwin reg query`
// shows it.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin::tool {

// The bytes to store for /d `text` of `type`. REG_SZ and REG_EXPAND_SZ: the
// text and a terminator. REG_MULTI_SZ: the items, split at `separator`, each
// terminated, and one more terminator. REG_DWORD and REG_QWORD: a decimal or
// 0x-prefixed hex number, little-endian. REG_BINARY, REG_NONE and the other
// types: hex digits in pairs. False with *error set for data that does not fit.
bool EncodeValueData(DWORD type, const std::string& text, const std::string& separator,
                     std::string* bytes, std::string* error);

// The data as reg query prints it.
std::string DescribeValueData(DWORD type, const std::string& bytes);

} // namespace kvwin::tool
