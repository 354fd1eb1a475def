// The DBMS type rules of CREATE TABLE: how a column type of a column
// definition file is rewritten for the connection's DBMS kind, the `db` form
// field and the workgroup's character set.
#pragma once

#include <string>
#include <string_view>

#include "db/dbms_type.h"

namespace dbadmin {

// What the type rules look at besides the type itself.
struct TypeRuleContext {
    DbmsType dbmsType = DbmsOther; // from the connection
    std::string_view db;           // the form field `db`
    std::string_view charset;      // the form field `charset`
};

// The size of a character type: the text between the first "(" and the
// first ")" (or the end) read as a decimal integer. Empty when the type has
// no "(" before its first ")", so that such a type keeps its text.
struct TypeSize {
    bool present = false;
    long long value = 0;
};
TypeSize ReadTypeSize(std::string_view type);

// Applies the four rules in order, each to the result of the one before:
// long character types to MEMO (Access) or TEXT (SQL Server), the N prefix of
// multinational SQL Server workgroups, tripled VARCHAR2 sizes of
// multinational Oracle workgroups, and AUTOINCREMENT to INT IDENTITY off
// Access.
std::string RewriteColumnType(std::string_view type, const TypeRuleContext& context);

} // namespace dbadmin
