// Row assembly of the data passes. A row is built in one reused text that
// starts from the pass's prefix, gets one literal per value and is executed
// when the line ends or the columns run out; memory stays that of one row.
#include "ops/schema_passes.h"

#include "files/sql_literals.h"
#include "pages/pages.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr const char kInvalidCsvTitle[] = "Invalid CSV File Syntax";
constexpr const char kNoColumnsText[] =
    "The data file holds values, but the column definition file of its table lists no "
    "column.";
constexpr const char kUnreadableFileText[] =
    "The data file could not be read to its end: a field is longer than 67,583 characters, "
    "or the file cannot be read.";
constexpr const char kDuplicateKeyState[] = "23000";
constexpr const char kExistenceTolerated[] = "00000";
constexpr const char kKeyConditionStart[] = " WHERE (";

class RowAssembler {
  public:
    RowAssembler(DataPass pass, const TableWork& work) : pass_(pass), work_(work) { StartRow(); }

    bool RowFull() const { return column_ == work_.columns.size(); }

    // Adds the value of the next column, and its key term.
    const ColumnDef& AddValue(const std::string& value) {
        size_t index = column_++;
        const ColumnDef& column = work_.columns[index];
        if (pass_ == DataPass::Update) {
            AppendSetAssignment(row_, value, column.sqlType, column.columnName, firstValue_);
        } else {
            AppendInsertValue(row_, value, column.sqlType, firstValue_);
        }
        if (pass_ != DataPass::InitialData && work_.texts.isKey[index]) {
            if (haveKeyTerm_) {
                keyCondition_ += " AND ";
            }
            haveKeyTerm_ = true;
            keyCondition_ += column.columnName;
            keyCondition_ += '=';
            keyCondition_ += FormatSqlValue(value, column.sqlType);
        }
        return column;
    }

    void FinishRow() {
        switch (pass_) {
        case DataPass::InitialData:
            row_ += ')';
            ExecuteTolerating(work_.dataSource, work_.statementSlot, row_, kDuplicateKeyState,
                              false);
            break;
        case DataPass::Import:
            row_ += ')';
            // A lost connection fails the existence query, and the insert
            // would fail the same way.
            if (!work_.overwrite || !haveKeyTerm_ ||
                (!RowExists() && !work_.dataSource.ConnectionLost())) {
                ExecuteTolerating(work_.dataSource, work_.statementSlot, row_, kDuplicateKeyState,
                                  false);
            }
            break;
        case DataPass::Update:
            if (haveKeyTerm_) {
                row_ += keyCondition_;
                row_ += ')';
                ExecuteTolerating(work_.dataSource, work_.statementSlot, row_, nullptr, false);
            }
            break;
        }
        StartRow();
    }

  private:
    void StartRow() {
        // assign keeps the capacity: no allocation per row once warmed up.
        row_.assign(pass_ == DataPass::Update ? work_.texts.updatePrefix
                                              : work_.texts.insertPrefix);
        keyCondition_.assign(kKeyConditionStart);
        firstValue_ = true;
        haveKeyTerm_ = false;
        column_ = 0;
    }

    // A failed query is written and flagged by ExecuteTolerating and counts
    // as no row, so that the row is inserted.
    bool RowExists() {
        query_.assign("SELECT * FROM ");
        query_ += work_.tableName;
        query_ += keyCondition_;
        query_ += " )";
        bool found = ExecuteTolerating(work_.dataSource, work_.existenceSlot, query_,
                                       kExistenceTolerated, true);
        work_.existenceSlot.reset();
        return found;
    }

    DataPass pass_;
    const TableWork& work_;
    std::string row_;
    std::string keyCondition_;
    std::string query_;
    bool firstValue_ = true;
    bool haveKeyTerm_ = false;
    size_t column_ = 0;
};

// Writes the page of a data file that cannot be loaded, naming the file and
// line, and flags the failure so that the table is rolled back.
int RefuseDataFile(const char* reason, const CsvReader& reader) {
    std::string text = reason;
    text += "<p>" + HtmlEscape(reader.Path()) + " line " + std::to_string(reader.LineCount());
    WriteMessagePage(kInvalidCsvTitle, text);
    CurrentRun().ErrorFlag = true;
    return -1;
}

} // namespace

int RunDataPass(DataPass pass, const TableWork& work, CsvReader& reader) {
    RowAssembler row(pass, work);
    for (;;) {
        TokenStatus status = TokenEndOfFile;
        std::string token = reader.NextToken(status);
        if (status == TokenLineEnd) {
            row.FinishRow();
            if (work.dataSource.ConnectionLost())
                return -1; // reported once by the failed statement; no row can follow
            continue;
        }
        if (status != TokenField) {
            // End of file: the reader has ended the last line, also one
            // without a line break, so no row is left unfinished. A reader
            // that stopped before the end (an over-long field, a read error,
            // an unclosed quote) has not delivered the whole file, so nothing
            // of it may count.
            if (reader.StoppedEarly())
                return RefuseDataFile(kUnreadableFileText, reader);
            return 0;
        }
        if (work.columns.empty()) {
            return RefuseDataFile(kNoColumnsText, reader);
        }
        if (row.RowFull()) {
            row.FinishRow();
            if (work.dataSource.ConnectionLost())
                return -1;
        }
        const ColumnDef& column = row.AddValue(token);
        if (ReportCsvError(reader.Path(), reader, column) == -1) {
            return -1;
        }
    }
}

} // namespace dbadmin
