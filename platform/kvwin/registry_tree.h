// Reading a whole key tree out of the registry and writing one back, for
// export and import.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "export_format.h"
#include "key_names.h"

namespace kvwin::tool {

// The key and all keys below it, parents before children, subkeys in
// enumeration order. A registry error code.
LONG ReadTree(const KeyName& top, std::vector<ExportKey>* keys);

// Creates every key and sets every value, all in one transaction: on any
// failure nothing is changed. *error says what failed.
LONG WriteTree(const std::vector<ExportKey>& keys, std::string* error);

// The name of subkey or value number `index`, however long.
LONG EnumKeyName(HKEY key, DWORD index, std::string* name);
LONG EnumValueName(HKEY key, DWORD index, std::string* name);

// Calls visit() on every value of `key` (name, type and data), then on the
// name of every subkey, in enumeration order. The first registry error ends
// the walk and is returned; ERROR_SUCCESS after the last.
LONG ForEachValue(HKEY key, const std::function<void(ExportValue&&)>& visit);
LONG ForEachSubkeyName(HKEY key, const std::function<void(std::string&&)>& visit);

} // namespace kvwin::tool
