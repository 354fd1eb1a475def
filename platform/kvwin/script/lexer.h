// Splits script text into tokens for the parser. Positions are 1-based line
// and column (in bytes) of the token's first character, as compilation and
// runtime errors name them. Comments (' and Rem) and line continuations
// (" _" at a line's end) vanish here; line ends and ':' become separators.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script_error.h"

namespace kvwin::script {

enum class TokenKind {
    Identifier,
    String,     // text without the quotes, "" already turned into "
    Integer,    // decimal digits
    HexInteger, // the hexadecimal digits of &Hxxxx
    Real,       // digits with a fraction or an exponent
    Operator,
    EndOfStatement, // a line end or ':'
    EndOfFile,
};

struct Token {
    TokenKind kind = TokenKind::EndOfFile;
    std::string text;
    Position position;
};

// Fills tokens (always ending with EndOfStatement and EndOfFile); false with
// the error for text that no token can start.
bool Tokenize(std::string_view source, std::vector<Token>* tokens, ScriptError* error);

} // namespace kvwin::script
