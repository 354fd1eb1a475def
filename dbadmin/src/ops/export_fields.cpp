// Field texts of the CSV export: the quoting rule and the stand-in for a
// numeric column without a value.
#include "ops/export_fields.h"

namespace dbadmin {
namespace {

bool IsSpacesOnly(std::string_view value) {
    for (char c : value) {
        if (c != ' ')
            return false;
    }
    return true;
}

bool NeedsQuotes(std::string_view value) {
    if (value.empty())
        return false;
    return IsSpacesOnly(value) || value.find_first_of(",\r\n") != std::string_view::npos;
}

} // namespace

void AppendQuotedCsvField(std::string& out, std::string_view value) {
    if (!NeedsQuotes(value)) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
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
