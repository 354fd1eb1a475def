// String literals of values that enter a statement from outside (a data
// source's name): apostrophes doubled so that no value can end its literal.
// (Connections to MySQL and MariaDB read backslashes literally, see
// db/connection.cpp.)
#pragma once

#include <string>
#include <string_view>

namespace dbadmin {

// text between apostrophes, every apostrophe in it doubled.
std::string SqlStringLiteral(std::string_view text);

} // namespace dbadmin
