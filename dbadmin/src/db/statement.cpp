// Running one SQL text and reading its result rows as text, one row at a
// time, with the fetch policy of the connection's DBMS kind.
#include "db/statement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "db/error_report.h"
#include "run_state.h"
#include <kvwin/ascii.h>
#include <kvwin/text_file.h>

namespace dbadmin {
namespace {

constexpr const char* kEmptySqlError = "Empty SQL Statement Error";
constexpr const char* kMemoryError = "Memory Allocation Error";

constexpr const char* kAllocStmtOperation = "SQLAllocStmt()";
constexpr const char* kExecDirectOperation = "SQLExecDirect()";
constexpr const char* kFetchOperation = "SQLFetch()";
constexpr const char* kGetDataOperation = "SQLGetData()";
constexpr const char* kAllocStmtLocation = "HDB0011";
constexpr const char* kExecAutoCommitLocation = "HDB0012";
constexpr const char* kExecTransactionLocation = "HDB0013";
constexpr const char* kFirstFetchLocation = "HDB0014";
constexpr const char* kGetDataLocation = "HDB0016";

constexpr const char* kTruncationNotePath = "..\\kvtmp\\hdb_truncate.txt";

constexpr SQLSMALLINT kColumnNameBufferSize = 256;
// A value buffer never exceeds this many characters plus the terminator.
constexpr SQLULEN kMaxValueChars = 65536;

// Overwrites the truncation note with the latest truncated value.
void WriteTruncationNote(int columnNumber, SQLLEN available, SQLLEN bufferSize) {
    FILE* note = WinFOpen(kTruncationNotePath, "w");
    if (!note)
        return;
    std::fprintf(note, "Timestamp: %s\n", GetTimestamp().c_str());
    std::fprintf(note, "Warning: SQLGetData() truncated column %d\n", columnNumber);
    std::fprintf(note, "Available Data Size = %d bytes\n", static_cast<int>(available));
    std::fprintf(note, "Buffer Size = %d bytes\n", static_cast<int>(bufferSize));
    std::fclose(note);
}

} // namespace

Statement::Statement(DataSource& dataSource, const char* sqlText) : dataSource_(dataSource) {
    if (!sqlText) {
        error_ = kEmptySqlError;
        return;
    }
    CurrentRun().LastQuery = sqlText;

    if (dataSource_.GetConnection(&connectionHandle_) != 0) {
        error_ = dataSource_.GetError();
        return;
    }
    haveConnection_ = true;

    SQLHSTMT handle = SQL_NULL_HSTMT;
    SQLRETURN rc = SQLAllocStmt(connectionHandle_, &handle);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = BuildErrorReport(kAllocStmtOperation, kAllocStmtLocation, rc, SQL_NULL_HENV,
                                  connectionHandle_, SQL_NULL_HSTMT, &nativeError_, &sqlState_);
        NoteFailure();
        lastReturnCode_ = rc;
        return;
    }
    statementHandle_ = handle;

    SQLSetStmtOption(statementHandle_, SQL_CURSOR_TYPE, SQL_CURSOR_DYNAMIC);
    SQLSetStmtOption(statementHandle_, SQL_ROWSET_SIZE, 1);

    rc = SQLExecDirect(statementHandle_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sqlText)),
                       SQL_NTS);
    if (!SQL_SUCCEEDED(rc)) {
        const char* location =
            dataSource_.AutoCommit() ? kExecAutoCommitLocation : kExecTransactionLocation;
        error_ = BuildErrorReport(kExecDirectOperation, location, rc, SQL_NULL_HENV,
                                  connectionHandle_, statementHandle_, &nativeError_, &sqlState_);
        NoteFailure();
        lastReturnCode_ = rc;
        return;
    }

    SQLLEN count = 0;
    rc = SQLColAttributes(statementHandle_, 0, SQL_COLUMN_COUNT, nullptr, 0, nullptr, &count);
    if (!SQL_SUCCEEDED(rc)) {
        // Some drivers (MariaDB's) refuse the count on column 0; without it a
        // query would pass for a statement without a result set.
        SQLSMALLINT columns = 0;
        count = SQL_SUCCEEDED(SQLNumResultCols(statementHandle_, &columns)) ? columns : 0;
    }
    if (count <= 0)
        return; // complete, no result set
    // A count beyond a result's possible column numbers is the driver's fault.
    if (count > 0x7FFF) {
        error_ = kMemoryError;
        return;
    }

    try {
        columns_.resize(static_cast<size_t>(count));
        values_.resize(static_cast<size_t>(count));
        haveValue_.assign(static_cast<size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        columns_.clear();
        values_.clear();
        haveValue_.clear();
        error_ = kMemoryError;
        return;
    }
    columnCount_ = static_cast<int>(count);

    for (int n = 1; n <= columnCount_; ++n) {
        char name[kColumnNameBufferSize] = {};
        SQLSMALLINT nameLength = 0;
        SQLColAttributes(statementHandle_, static_cast<SQLUSMALLINT>(n), SQL_COLUMN_NAME, name,
                         kColumnNameBufferSize, &nameLength, nullptr);
        SQLLEN displaySize = 0;
        SQLColAttributes(statementHandle_, static_cast<SQLUSMALLINT>(n), SQL_COLUMN_DISPLAY_SIZE,
                         nullptr, 0, nullptr, &displaySize);
        ColumnInfo& column = columns_[static_cast<size_t>(n - 1)];
        column.name.assign(name, strnlen(name, kColumnNameBufferSize - 1));
        column.displaySize = displaySize;
    }

    rc = SQLFetch(statementHandle_);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = BuildErrorReport(kFetchOperation, kFirstFetchLocation, rc, SQL_NULL_HENV,
                                  connectionHandle_, statementHandle_, &nativeError_, &sqlState_);
        NoteFailure();
        lastReturnCode_ = rc;
        return;
    }
    if (!dataSource_.LazyColumns())
        FetchColumns(0, columnCount_ - 1);
}

Statement::~Statement() {
    if (statementHandle_ != SQL_NULL_HSTMT)
        SQLFreeStmt(statementHandle_, SQL_DROP);
    if (haveConnection_)
        dataSource_.ReleaseConnection(connectionHandle_);
}

int Statement::ColumnIndex(std::string_view columnName) const {
    for (int i = 0; i < columnCount_ && static_cast<size_t>(i) < columns_.size(); ++i) {
        if (kvwin::EqualsIgnoringAsciiCase(columns_[static_cast<size_t>(i)].name, columnName))
            return i;
    }
    return -1;
}

const std::string* Statement::GetValue(std::string_view columnName) {
    return GetValueAt(ColumnIndex(columnName));
}

const std::string* Statement::GetValueAt(int index) {
    if (haveValue_.empty() || index < 0 || index >= columnCount_)
        return nullptr;
    const size_t slot = static_cast<size_t>(index);
    if (!haveValue_[slot]) {
        if (dataSource_.InOrderGetData())
            FetchColumns(0, index);
        else
            FetchColumns(index, index);
    }
    return haveValue_[slot] ? &values_[slot] : nullptr;
}

int Statement::NextRow() {
    if (columnCount_ <= 0)
        return 0;
    std::fill(haveValue_.begin(), haveValue_.end(), 0);
    const SQLRETURN rc = SQLFetch(statementHandle_);
    if (rc == SQL_NO_DATA_FOUND)
        return 0;
    if (!SQL_SUCCEEDED(rc)) {
        // A fetch that fails is no end of the rows: its report tells the
        // caller that the rows read so far are not all of them.
        error_ = BuildErrorReport(kFetchOperation, kFirstFetchLocation, rc, SQL_NULL_HENV,
                                  connectionHandle_, statementHandle_, &nativeError_, &sqlState_);
        lastReturnCode_ = rc;
        NoteFailure();
        return 0;
    }
    if (!dataSource_.LazyColumns())
        FetchColumns(0, columnCount_ - 1);
    return 1;
}

// A failure that shows the connection gone ends the use of the data source.
void Statement::NoteFailure() {
    if (IsConnectionGone(sqlState_, error_))
        dataSource_.MarkConnectionLost();
}

void Statement::FetchColumns(int from, int to) {
    if (to > columnCount_ - 1)
        to = columnCount_ - 1;
    for (int i = from; i <= to; ++i) {
        if (haveValue_[static_cast<size_t>(i)])
            continue;
        ReadColumn(i);
        if (!haveValue_[static_cast<size_t>(i)])
            return; // a failed read stops reading
    }
}

void Statement::ReadColumn(int index) {
    const ColumnInfo& column = columns_[static_cast<size_t>(index)];
    // Taken as unsigned, so a negative size is capped like a huge one.
    SQLULEN chars = static_cast<SQLULEN>(column.displaySize);
    if (chars > kMaxValueChars)
        chars = kMaxValueChars;
    const SQLLEN size = static_cast<SQLLEN>(chars + 1);

    // The column's text of the previous row lends its memory.
    std::string& buffer = values_[static_cast<size_t>(index)];
    try {
        buffer.assign(static_cast<size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
        error_ = kMemoryError;
        nativeError_ = 0;
        sqlState_.clear();
        lastReturnCode_ = -1;
        return;
    }

    const SQLUSMALLINT columnNumber = static_cast<SQLUSMALLINT>(index + 1);
    SQLLEN length = 0;
    SQLRETURN rc =
        SQLGetData(statementHandle_, columnNumber, SQL_C_CHAR, buffer.data(), size, &length);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = BuildErrorReport(kGetDataOperation, kGetDataLocation, rc, SQL_NULL_HENV,
                                  connectionHandle_, statementHandle_, &nativeError_, &sqlState_);
        NoteFailure();
        lastReturnCode_ = rc;
        return;
    }
    if (length >= size)
        WriteTruncationNote(columnNumber, length, size);

    // The value ends at its terminator, never past the buffer.
    buffer.resize(strnlen(buffer.data(), static_cast<size_t>(size - 1)));
    if (dataSource_.GetDbmsType() == DbmsSqlServer && length == 1 && buffer == " ")
        buffer.clear(); // SQL Server gives a lone blank for an empty text
    else if (length == SQL_NULL_DATA)
        buffer.clear();
    haveValue_[static_cast<size_t>(index)] = 1;
}

} // namespace dbadmin
