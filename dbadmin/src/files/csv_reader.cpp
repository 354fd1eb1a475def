// The CSV tokenizer. The file is opened in the C runtime's text mode, so CR LF
// already arrives as LF and Ctrl-Z as the end of the file; here CR and LF are
// both line ends. The stream is read a chunk at a time into a buffer of the
// reader's own, so that no character costs a stdio call; characters go from
// there into a token buffer that is allocated once and reused for every field.
#include "files/csv_reader.h"

#include <climits>
#include <cstring>

#include <kvwin/text_file.h>

namespace dbadmin {

namespace {

constexpr size_t kChunkSize = 64 * 1024;

bool IsLineEndChar(int c) {
    return c == '\r' || c == '\n';
}

// The states of one field while its characters are read.
enum ReadState {
    BeforeField, // skipping leading spaces
    InPlain,
    InQuoted,   // after the opening quote
    QuoteSeen,  // a double quote just read may close the field
    AfterClose, // spaces after the closing quote
};

} // namespace

CsvReader::CsvReader(const std::string& path, bool sqlEscape, UnendedLastLine lastLine)
    : path_(path), sqlEscape_(sqlEscape), endLastLine_(lastLine == UnendedLastLine::Ended) {
    if (path.size() > MaxPathChars)
        return;
    file_ = WinFOpen(path.c_str(), "r");
    if (!file_)
        return;
    token_.reserve(MaxFieldChars + 1);
    chunk_ = std::make_unique<char[]>(kChunkSize);
}

CsvReader::~CsvReader() {
    if (file_)
        fclose(file_);
}

std::string CsvReader::EndOfFile(TokenStatus& status, StopReason reason) {
    atEnd_ = true;
    if (stop_ == StopNone)
        stop_ = reason;
    token_.clear();
    status = TokenEndOfFile;
    return std::string();
}

// Reads the next chunk; false at the end of the file or on a read error,
// which ferror tells apart.
bool CsvReader::Refill() {
    chunkPos_ = 0;
    chunkLen_ = fread(chunk_.get(), 1, kChunkSize, file_);
    return chunkLen_ > 0;
}

// The next character as getc gives it: an unsigned char, or EOF.
inline int CsvReader::NextChar() {
    if (chunkPos_ == chunkLen_ && !Refill())
        return EOF;
    return static_cast<unsigned char>(chunk_[chunkPos_++]);
}

// Takes over, in one step, the characters after the current one that leave
// the field's state as it is: up to the next double quote in a quoted field,
// up to the next comma or line end in a plain one; only what the chunk holds.
// false when the field grows beyond MaxFieldChars.
bool CsvReader::AppendRun(bool quoted) {
    const char* start = chunk_.get() + chunkPos_;
    const size_t available = chunkLen_ - chunkPos_;
    size_t run = 0;
    if (quoted) {
        const void* quote = memchr(start, '"', available);
        run = quote ? static_cast<size_t>(static_cast<const char*>(quote) - start) : available;
    } else {
        while (run < available && start[run] != ',' && !IsLineEndChar(start[run]))
            ++run;
    }
    if (token_.size() + run > MaxFieldChars)
        return false;
    token_.append(start, run);
    chunkPos_ += run;
    return true;
}

std::string CsvReader::NextToken(TokenStatus& status) {
    status = TokenField;
    token_.clear();
    if (pendingLineEnd_) {
        pendingLineEnd_ = false;
        if (lineCount_ < INT_MAX)
            ++lineCount_;
        status = TokenLineEnd;
        return std::string();
    }
    if (!file_) {
        status = TokenNoFile;
        return std::string();
    }
    if (atEnd_)
        return EndOfFile(status, StopNone);

    ReadState state = BeforeField;
    for (;;) {
        int c = NextChar();
        if (c == EOF) {
            if (ferror(file_))
                return EndOfFile(status, StopReadError);
            if (state == InQuoted)
                return EndOfFile(status, StopUnclosedQuote);
            if (!endLastLine_ || !lineHasText_)
                return EndOfFile(status, StopNone);
            // The last line ends here, as if its line end were in the file.
            c = '\n';
        }
        lineHasText_ = true;

        switch (state) {
        case BeforeField:
            if (c == ' ')
                continue;
            if (c == '"') {
                state = InQuoted;
                break;
            }
            state = InPlain;
            [[fallthrough]];
        case InPlain:
            if (c == ',')
                return FinishField(FieldPlain);
            if (IsLineEndChar(c)) {
                EndLine();
                return FinishField(FieldPlain);
            }
            break;
        case InQuoted:
            if (c == '"')
                state = QuoteSeen;
            break;
        case QuoteSeen:
        case AfterClose:
            if (c == ',')
                return FinishField(FieldQuoted);
            if (IsLineEndChar(c)) {
                EndLine();
                return FinishField(FieldQuoted);
            }
            if (c == ' ')
                state = AfterClose;
            else if (c == '"' && state == QuoteSeen)
                state = InQuoted; // a doubled quote, undone when the field is finished
            else
                state = InPlain; // text after the closing quote: the field is plain
            break;
        }

        // Only characters that belong to the raw text get here.
        if (token_.size() >= MaxFieldChars)
            return EndOfFile(status, StopFieldTooLong);
        token_.push_back(static_cast<char>(c));
        if ((state == InPlain || state == InQuoted) && !AppendRun(state == InQuoted))
            return EndOfFile(status, StopFieldTooLong);
    }
}

std::string CsvReader::FinishField(FieldKind kind) const {
    // Trailing spaces go; the first character is never a space.
    size_t end = token_.size();
    while (end > 0 && token_[end - 1] == ' ')
        --end;
    size_t begin = 0;
    if (kind == FieldQuoted) {
        // The raw text runs from the opening to the closing quote.
        begin = 1;
        end -= 1;
    }

    size_t apostrophes = 0;
    if (sqlEscape_) {
        for (size_t i = begin; i < end; ++i)
            apostrophes += token_[i] == '\'';
    }
    std::string field;
    field.reserve(end - begin + apostrophes);
    for (size_t i = begin; i < end; ++i) {
        char c = token_[i];
        if (kind == FieldQuoted && c == '"' && i + 1 < end && token_[i + 1] == '"')
            ++i; // a pair of double quotes stands for one
        field.push_back(c);
        if (sqlEscape_ && c == '\'')
            field.push_back('\'');
    }
    return field;
}

} // namespace dbadmin
