// The text format of `kvwin reg export` and `kvwin reg import` (described in
// platform/README.md): a header line, then for every key a "[path]" line
// followed by its values, one per line, as NAME=TYPE:DATA. Every byte of
// every name and value survives the round trip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <windef.h>

namespace kvwin::tool {

inline constexpr const char* kExportHeader = "KVWIN REGISTRY 1";

struct ExportValue {
    std::string name; // "" is the default value
    DWORD type = 0;
    std::string data;
};

struct ExportKey {
    std::string path; // full name, root first
    std::vector<ExportValue> values;
};

std::string FormatExport(const std::vector<ExportKey>& keys);

// On failure *error names the line and the fault, and *keys is unusable.
bool ParseExport(std::string_view text, std::vector<ExportKey>* keys, std::string* error);

} // namespace kvwin::tool
