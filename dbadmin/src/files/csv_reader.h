// The one tokenizer of every file dbadmin reads: one field at a time with a
// status, Windows text-file conventions, line ends counted, apostrophes
// doubled on request.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace dbadmin {

enum TokenStatus {
    TokenField = 0,
    TokenEndOfFile = 1,
    TokenLineEnd = 2,
    TokenNoFile = 3,
};

// What the reader does with a last line that has no line end after it.
enum class UnendedLastLine {
    Dropped, // its text is no field: definition files and upgrade scripts
    Ended,   // read as if its line end were there: data files
};

class CsvReader {
  public:
    CsvReader(const std::string& path, bool sqlEscape,
              UnendedLastLine lastLine = UnendedLastLine::Dropped);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // A longer path is refused: the reader is left without a file.
    static constexpr size_t MaxPathChars = 511;
    // The longest raw text of one field (its characters up to its separator).
    static constexpr size_t MaxFieldChars = 67583;

    bool IsOpen() const { return file_ != nullptr; }
    // The next field with its status; the text is empty unless status is
    // TokenField.
    std::string NextToken(TokenStatus& status);
    // Line ends handed out so far: the 0-based number of the current line.
    int LineCount() const { return lineCount_; }
    const std::string& Path() const { return path_; }

    // Reading also ends, as at the end of the file (TokenEndOfFile from then
    // on), at a field longer than MaxFieldChars and at a read error; and a
    // file can end inside a quoted field, whose text is then lost. These
    // tell such an incomplete read from a real end of the file.
    bool FieldTooLong() const { return stop_ == StopFieldTooLong; }
    bool ReadError() const { return stop_ == StopReadError; }
    bool UnclosedQuote() const { return stop_ == StopUnclosedQuote; }
    bool StoppedEarly() const { return stop_ != StopNone; }

  private:
    enum StopReason { StopNone, StopFieldTooLong, StopReadError, StopUnclosedQuote };
    enum FieldKind { FieldPlain, FieldQuoted };

    std::string EndOfFile(TokenStatus& status, StopReason reason);
    // A line end closes the current field; the next token is that line end.
    void EndLine() {
        pendingLineEnd_ = true;
        lineHasText_ = false;
    }
    std::string FinishField(FieldKind kind) const;
    int NextChar();
    bool Refill();
    bool AppendRun(bool quoted);

    std::string path_;
    FILE* file_ = nullptr;
    // The file is read a chunk at a time; characters are taken from here.
    std::unique_ptr<char[]> chunk_;
    size_t chunkPos_ = 0;
    size_t chunkLen_ = 0;
    std::string token_;
    int lineCount_ = 0;
    bool sqlEscape_;
    bool endLastLine_;
    // A character of the current line has been read since its line began.
    bool lineHasText_ = false;
    bool pendingLineEnd_ = false;
    bool atEnd_ = false;
    StopReason stop_ = StopNone;
};

} // namespace dbadmin
