// The one tokenizer of every file dbadmin reads: one field at a time with a
// status, Windows text-file conventions, line ends counted, apostrophes
// doubled on request.
#pragma once

#include <cstdio>
#include <string>

namespace dbadmin {

enum TokenStatus {
    TokenField = 0,
    TokenEndOfFile = 1,
    TokenLineEnd = 2,
    TokenNoFile = 3,
};

class CsvReader {
public:
    CsvReader(const std::string& path, bool sqlEscape);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // The next field with its status; the text is empty unless status is
    // TokenField.
    std::string NextToken(TokenStatus& status);
    // Line ends handed out so far: the 0-based number of the current line.
    int LineCount() const { return lineCount_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    FILE* file_ = nullptr;
    std::string token_;
    int lineCount_ = 0;
    bool sqlEscape_;
    bool pendingLineEnd_ = false;
    bool atEnd_ = false;
};

} // namespace dbadmin
