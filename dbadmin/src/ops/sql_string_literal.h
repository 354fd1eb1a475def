// String literals of values that enter a statement from outside (a data
// source's name): apostrophes doubled so that no value can end its literal,
// and on MySQL and MariaDB, which read a backslash in a literal as an escape
// by default, the session switched to literal backslashes before such a text
// runs.
#pragma once

#include <string>
#include <string_view>

#include "db/data_source.h"

namespace dbadmin {

// text between apostrophes, every apostrophe in it doubled.
std::string SqlStringLiteral(std::string_view text);

// Readies dataSource's session for sqlText: when the text holds a backslash
// and the DBMS reads backslash escapes, the session is switched to literal
// backslashes. Empty when sqlText may run; otherwise the error text of the
// switch, and sqlText must not run.
std::string PrepareLiteralSession(DataSource& dataSource, std::string_view sqlText);

} // namespace dbadmin
