// Fuzz target of the registry export format that `kvwin reg import` reads:
// any input must parse or fail cleanly, and whatever parses must come back
// unchanged from writing it out and reading it again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "export_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<kvwin::tool::ExportKey> keys;
    std::string error;
    if (!kvwin::tool::ParseExport(text, &keys, &error))
        return 0;
    std::string written = kvwin::tool::FormatExport(keys);
    std::vector<kvwin::tool::ExportKey> again;
    if (!kvwin::tool::ParseExport(written, &again, &error))
        std::abort();
    if (kvwin::tool::FormatExport(again) != written)
        std::abort();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].path != again[i].path || keys[i].values.size() != again[i].values.size())
            std::abort();
        for (size_t j = 0; j < keys[i].values.size(); ++j) {
            const auto& a = keys[i].values[j];
            const auto& b = again[i].values[j];
            if (a.name != b.name || a.type != b.type || a.data != b.data)
                std::abort();
        }
    }
    return 0;
}
