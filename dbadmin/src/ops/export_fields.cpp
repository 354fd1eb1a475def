// Field texts of the CSV export: the quoting rule and the stand-in for a
// numeric column without a value.
#include "ops/export_fields.h"

namespace dbadmin {
namespace {

// One pass over the value: spaces only, or a comma, CR or LF anywhere. A
// value whose first character after its spaces is a double quote is quoted
// too: unquoted, the reader would take that quote for the opening of a
// quoted field, and the import would lose the value and the rows after it.
bool NeedsQuotes(std::string_view value) {
    if (value.empty())
        return false;
    bool spacesOnly = true;
    for (char c : value) {
        if (c == ',' || c == '\r' || c == '\n')
            return true;
        if (spacesOnly && c == '"')
            return true;
        spacesOnly = spacesOnly && c == ' ';
    }
    return spacesOnly;
}

} // namespace

void AppendQuotedCsvField(std::string& out, std::string_view value) {
    if (!NeedsQuotes(value)) {
        out += value;
        return;
    }
    out += '"';
    // Copied a run at a time: each double quote ends a run and is doubled.
    for (;;) {
        const size_t quote = value.find('"');
        if (quote == std::string_view::npos)
            break;
        out.append(value.data(), quote + 1);
        out += '"';
        value.remove_prefix(quote + 1);
    }
    out += value;
    out += '"';
}

std::string QuoteCsvField(std::string_view value) {
    std::string field;
    AppendQuotedCsvField(field, value);
    return field;
}

bool IsNumericExportType(std::string_view sqlType) {
    return sqlType.find("INT") != std::string_view::npos ||
           sqlType.find("FLOAT") != std::string_view::npos;
}

void AppendExportField(std::string& line, const ColumnDef& column, const std::string* value) {
    if (!value || value->empty()) {
        if (IsNumericExportType(column.sqlType))
            line += '0';
        return;
    }
    AppendQuotedCsvField(line, *value);
}

} // namespace dbadmin
