// Fuzzes the CSV tokenizer over arbitrary file contents, with and without
// apostrophe doubling, and checks what must hold for every input: reading
// ends, no field outgrows its raw text, line ends are never more than the
// file's line-end bytes, and the end of the file repeats.
#include <cstdint>
#include <cstdlib>

#include "files/csv_reader.h"
#include "files_fuzz_input.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void ReadAll(const std::string& path, size_t size, size_t lineEndBytes, bool sqlEscape) {
    dbadmin::CsvReader reader(path, sqlEscape);
    Check(reader.IsOpen());
    size_t tokens = 0;
    size_t lineEnds = 0;
    for (;;) {
        dbadmin::TokenStatus status;
        std::string text = reader.NextToken(status);
        if (status == dbadmin::TokenEndOfFile)
            break;
        Check(status == dbadmin::TokenField || status == dbadmin::TokenLineEnd);
        // Each field doubles at most every apostrophe of its raw text.
        Check(text.size() <= 2 * dbadmin::CsvReader::MaxFieldChars);
        Check(sqlEscape || text.size() <= dbadmin::CsvReader::MaxFieldChars);
        if (status == dbadmin::TokenLineEnd) {
            Check(text.empty());
            ++lineEnds;
        }
        // Every field consumes at least its separator.
        Check(++tokens <= 2 * size + 1);
    }
    Check(lineEnds <= lineEndBytes);
    Check(static_cast<size_t>(reader.LineCount()) == lineEnds);
    dbadmin::TokenStatus status;
    reader.NextToken(status);
    Check(status == dbadmin::TokenEndOfFile);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = kvfuzz::WriteInput(data, size);
    size_t lineEndBytes = 0;
    for (size_t i = 0; i < size; ++i)
        lineEndBytes += data[i] == '\r' || data[i] == '\n';
    ReadAll(path, size, lineEndBytes, true);
    ReadAll(path, size, lineEndBytes, false);
    return 0;
}
