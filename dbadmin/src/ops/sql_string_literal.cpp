// String literals with doubled apostrophes.
#include "ops/sql_string_literal.h"

namespace dbadmin {

std::string SqlStringLiteral(std::string_view text) {
    std::string literal;
    literal.reserve(text.size() + 2);
    literal += '\'';
    for (char c : text) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    literal += '\'';
    return literal;
}

} // namespace dbadmin
