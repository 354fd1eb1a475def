// Reading a whole registry value, however large: the size is asked first,
// then the data, again while another writer makes the value grow in between.
#pragma once

#include <string>

#include <winreg.h>

namespace kvwin {

// The type and exact bytes of value `name` (nullptr or "" for the default
// value) of an open key. The registry's error code; on failure *data is
// empty.
LSTATUS ReadRegValue(HKEY key, LPCSTR name, DWORD* type, std::string* data);

} // namespace kvwin
