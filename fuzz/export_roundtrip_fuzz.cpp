// Export fields read back by the import's reader: the fuzz input is split
// into values at NUL bytes, written as one export line (through the
// platform's text mode, as the export writes), and read back with the CSV
// reader. Every value must come back as it was, except that a value written
// unquoted loses the blanks around it, as the reader trims plain fields.
// Ctrl-Z ends a text file on reading and is left out of the values.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/csv_reader.h"
#include "files_fuzz_input.h"
#include "ops/export_fields.h"
#include <kvwin/text_file.h>

namespace {

std::string TrimBlanks(const std::string& value) {
    const size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> values(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0')
            values.emplace_back();
        else if (c != '\x1a')
            values.back() += c;
    }

    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        dbadmin::AppendQuotedCsvField(line, values[i]);
    }
    line += '\n';

    const std::string& path = kvfuzz::InputPath();
    FILE* out = WinFOpen(path.c_str(), "w");
    if (!out)
        abort();
    fwrite(line.data(), 1, line.size(), out);
    fclose(out);

    dbadmin::CsvReader reader(path, false);
    for (const std::string& value : values) {
        dbadmin::TokenStatus status;
        const std::string field = reader.NextToken(status);
        if (reader.FieldTooLong())
            return 0; // the reader's documented limit, not a round-trip fault
        if (status != dbadmin::TokenField)
            abort();
        const bool quoted = dbadmin::QuoteCsvField(value) != value;
        if (field != (quoted ? value : TrimBlanks(value)))
            abort();
    }
    dbadmin::TokenStatus status;
    reader.NextToken(status);
    if (status != dbadmin::TokenLineEnd)
        abort();
    return 0;
}
