// The fields of an export line: how a column's value is written so that the
// import reads it back.
#pragma once

#include <string>
#include <string_view>

#include "files/definition_files.h"

namespace dbadmin {

// A value of spaces only, one holding a comma, CR or LF, or one whose first
// character after its spaces is a double quote, is enclosed in double quotes
// with its double quotes doubled; any other value (the empty one included)
// is written unchanged.
std::string QuoteCsvField(std::string_view value);
// QuoteCsvField(value) appended to out.
void AppendQuotedCsvField(std::string& out, std::string_view value);

// A column whose type contains "INT" or "FLOAT" (case-sensitive) is written
// as 0 when it has no value.
bool IsNumericExportType(std::string_view sqlType);

// Appends the field of column to line; value is null when the row has no
// value for the column.
void AppendExportField(std::string& line, const ColumnDef& column, const std::string* value);

} // namespace dbadmin
