// Fuzzes the table definition loader: every stored record came from a line
// of seven fields, and Next hands out exactly the stored records.
#include <cstdint>
#include <cstdlib>

#include "files/definition_files.h"
#include "files_fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::SilencePage();
    const std::string& path = kvfuzz::WriteInput(data, size);
    dbadmin::TableDefList list;
    int result = list.Load(path);
    if (result != 0 && result != 1)
        std::abort();
    size_t handedOut = 0;
    dbadmin::TableDef record;
    while (list.Next(record))
        ++handedOut;
    if (handedOut != list.Records().size() || handedOut > size / 7)
        std::abort();
    return 0;
}
