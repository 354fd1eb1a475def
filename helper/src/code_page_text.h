// Bytes of an upload body as 16-bit text in a given code page.
#pragma once

#include <string>

#include <windef.h>

#include "multipart_body.h"

namespace kvhelper {

// The bytes decoded with no flags: invalid sequences become the replacement
// character; a code page the platform does not know gives "".
std::u16string DecodeBytes(Bytes bytes, UINT codePage);

} // namespace kvhelper
