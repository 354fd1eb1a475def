// The page of an invalid CSV value: the pending message of FormatSqlValue
// followed by the value's file, line, column number and column name.
#include "files/sql_literals.h"

#include "pages/pages.h"
#include "run_state.h"

namespace dbadmin {

namespace {

constexpr char kInvalidCsvTitle[] = "Invalid CSV File Syntax";

} // namespace

int ReportCsvError(const std::string& path, const CsvReader& reader, const ColumnDef& column) {
    if (!CurrentRun().ErrorFlag || !CurrentRun().NumericNullFlag)
        return 0;
    // The path and the column name come from outside the program. The text
    // grows as needed, so a long name is shown whole.
    std::string position = "<p>";
    position += HtmlEscape(path);
    position += " line ";
    position += std::to_string(reader.LineCount());
    position += " column ";
    position += std::to_string(static_cast<long long>(column.position) + 1);
    position += " (";
    position += HtmlEscape(column.columnName);
    position += ')';
    CurrentRun().CsvErrorText += position;
    WriteMessagePage(kInvalidCsvTitle, CurrentRun().CsvErrorText);
    CurrentRun().CsvErrorText.clear();
    return -1;
}

} // namespace dbadmin
