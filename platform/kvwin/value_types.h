// Registry value type names as kvwin reads and writes them.
#pragma once

#include <string>

#include <windef.h>

namespace kvwin::tool {

// "REG_SZ" and the like; nullptr for a type without a name.
const char* TypeName(DWORD type);
// Accepts the names of TypeName, ignoring case.
bool TypeFromName(const std::string& name, DWORD* type);

} // namespace kvwin::tool
