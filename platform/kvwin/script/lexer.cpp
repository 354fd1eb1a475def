// The script tokenizer: one pass over the bytes, no backtracking.
#include "lexer.h"

#include <kvwin/ascii.h>

namespace kvwin::script {
namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsIdentifierChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_';
}
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

class Tokenizer {
  public:
    Tokenizer(std::string_view source, std::vector<Token>* tokens)
        : source_(source), tokens_(tokens) {}

    bool Run(ScriptError* error) {
        while (pos_ < source_.size()) {
            char c = source_[pos_];
            if (IsBlank(c)) {
                Advance(1);
            } else if (c == '\r' || c == '\n') {
                Emit(TokenKind::EndOfStatement, "\n", Here());
                SkipLineEnd();
            } else if (c == ':') {
                Emit(TokenKind::EndOfStatement, ":", Here());
                Advance(1);
            } else if (c == '\'') {
                SkipToLineEnd();
            } else if (c == '"') {
                if (!ReadString(error))
                    return false;
            } else if (IsDigit(c)) {
                ReadNumber();
            } else if (IsLetter(c)) {
                ReadIdentifier();
            } else if (c == '_' && IsContinuation()) {
                SkipToLineEnd();
                SkipLineEnd();
            } else if (c == '&' && IsHexStart()) {
                ReadHex();
            } else if (IsOperator(c)) {
                Emit(TokenKind::Operator, std::string(1, c), Here());
                Advance(1);
            } else {
                *error = CompilationError(kVbsInvalidCharacter, Here());
                return false;
            }
        }
        Emit(TokenKind::EndOfStatement, "", Here());
        Emit(TokenKind::EndOfFile, "", Here());
        return true;
    }

  private:
    static bool IsOperator(char c) {
        switch (c) {
        case '=':
        case '(':
        case ')':
        case ',':
        case '.':
        case '&':
        case '-':
        case '+':
        case '*':
        case '/':
        case '\\':
        case '<':
        case '>':
        case '^':
            return true;
        default:
            return false;
        }
    }

    Position Here() const { return Position{line_, column_}; }

    void Advance(size_t count) {
        pos_ += count;
        column_ += static_cast<int>(count);
    }

    void Emit(TokenKind kind, std::string text, Position at) {
        tokens_->push_back(Token{kind, std::move(text), at});
    }

    void SkipToLineEnd() {
        while (pos_ < source_.size() && source_[pos_] != '\r' && source_[pos_] != '\n')
            Advance(1);
    }

    // CR LF, LF or a lone CR ends a line.
    void SkipLineEnd() {
        if (pos_ < source_.size() && source_[pos_] == '\r')
            ++pos_;
        if (pos_ < source_.size() && source_[pos_] == '\n')
            ++pos_;
        ++line_;
        column_ = 1;
    }

    // " _" followed by nothing but blanks up to the line end (or the end of
    // the text) joins this line with the next.
    bool IsContinuation() const {
        if (pos_ > 0 && !IsBlank(source_[pos_ - 1]))
            return false;
        size_t at = pos_ + 1;
        while (at < source_.size() && IsBlank(source_[at]))
            ++at;
        return at == source_.size() || source_[at] == '\r' || source_[at] == '\n';
    }

    bool ReadString(ScriptError* error) {
        Position start = Here();
        std::string text;
        size_t at = pos_ + 1;
        for (;;) {
            if (at >= source_.size() || source_[at] == '\r' || source_[at] == '\n') {
                *error = CompilationError(kVbsUnterminatedString, start);
                return false;
            }
            if (source_[at] == '"') {
                if (at + 1 < source_.size() && source_[at + 1] == '"') {
                    text.push_back('"');
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            text.push_back(source_[at]);
            ++at;
        }
        Advance(at - pos_);
        Emit(TokenKind::String, std::move(text), start);
        return true;
    }

    void ReadNumber() {
        Position start = Here();
        size_t at = pos_;
        while (at < source_.size() && IsDigit(source_[at]))
            ++at;
        TokenKind kind = TokenKind::Integer;
        if (at + 1 < source_.size() && source_[at] == '.' && IsDigit(source_[at + 1])) {
            kind = TokenKind::Real;
            ++at;
            while (at < source_.size() && IsDigit(source_[at]))
                ++at;
        }
        if (at < source_.size() && (source_[at] == 'e' || source_[at] == 'E')) {
            size_t exponent = at + 1;
            if (exponent < source_.size() && (source_[exponent] == '+' || source_[exponent] == '-'))
                ++exponent;
            if (exponent < source_.size() && IsDigit(source_[exponent])) {
                kind = TokenKind::Real;
                at = exponent;
                while (at < source_.size() && IsDigit(source_[at]))
                    ++at;
            }
        }
        Emit(kind, std::string(source_.substr(pos_, at - pos_)), start);
        Advance(at - pos_);
    }

    static bool IsHexDigit(char c) {
        return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }

    // &H followed by a hexadecimal digit starts a number, never a `&`.
    bool IsHexStart() const {
        return pos_ + 2 < source_.size() &&
               (source_[pos_ + 1] == 'H' || source_[pos_ + 1] == 'h') &&
               IsHexDigit(source_[pos_ + 2]);
    }

    void ReadHex() {
        Position start = Here();
        size_t at = pos_ + 2;
        while (at < source_.size() && IsHexDigit(source_[at]))
            ++at;
        Emit(TokenKind::HexInteger, std::string(source_.substr(pos_ + 2, at - pos_ - 2)), start);
        Advance(at - pos_);
    }

    void ReadIdentifier() {
        Position start = Here();
        size_t at = pos_;
        while (at < source_.size() && IsIdentifierChar(source_[at]))
            ++at;
        std::string_view word = source_.substr(pos_, at - pos_);
        if (EqualsIgnoringAsciiCase(word, "rem")) {
            SkipToLineEnd();
            return;
        }
        Emit(TokenKind::Identifier, std::string(word), start);
        Advance(at - pos_);
    }

    std::string_view source_;
    std::vector<Token>* tokens_;
    size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
};

} // namespace

bool Tokenize(std::string_view source, std::vector<Token>* tokens, ScriptError* error) {
    tokens->clear();
    return Tokenizer(source, tokens).Run(error);
}

} // namespace kvwin::script
