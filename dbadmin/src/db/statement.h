// One SQL text run on a DataSource. The constructor executes the text and
// fetches the first row; values are read as text by column name, with the
// fetch policy of the connection's DBMS kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/data_source.h"

namespace dbadmin {

class Statement {
  public:
    // sqlText null means no statement text ("Empty SQL Statement Error").
    Statement(DataSource& dataSource, const char* sqlText);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Empty when the text ran and, for a query, the first row is current.
    std::string GetError() const { return error_; }
    // The named column's value in the current row (ASCII case ignored), read
    // on demand; null when there is no such column or its read failed. Valid
    // until NextRow or destruction.
    const std::string* GetValue(std::string_view columnName);
    // The index (from 0) of the first column of that name, ASCII case
    // ignored; -1 when there is none. With GetValueAt, a caller that reads
    // many rows looks its columns up once.
    int ColumnIndex(std::string_view columnName) const;
    // GetValue of the column at index; null for an index out of range.
    const std::string* GetValueAt(int index);
    // 1 when a further row is current; 0 at the end, on a failed fetch and
    // for a statement without result columns. A failed fetch also leaves its
    // report in GetError().
    int NextRow();

    const std::string& SqlState() const { return sqlState_; }
    SQLINTEGER NativeError() const { return nativeError_; }
    SQLSMALLINT LastReturnCode() const { return lastReturnCode_; }
    int ColumnCount() const { return columnCount_; }
    // The name of column index (from 0) as the driver reported it.
    const std::string& ColumnName(int index) const { return columns_.at(index).name; }

  private:
    struct ColumnInfo {
        std::string name;
        SQLLEN displaySize = 0;
    };

    void FetchColumns(int from, int to);
    void NoteFailure();
    void ReadColumn(int index);

    std::string sqlState_;
    SQLINTEGER nativeError_ = 0;
    DataSource& dataSource_;
    SQLHSTMT statementHandle_ = SQL_NULL_HSTMT;
    SQLHDBC connectionHandle_ = SQL_NULL_HDBC;
    bool haveConnection_ = false;
    int columnCount_ = 0;
    std::vector<ColumnInfo> columns_;
    // The current row's values; a value counts only while its flag is set.
    // The texts keep their memory from row to row.
    std::vector<std::string> values_;
    std::vector<char> haveValue_;
    std::string error_;
    SQLSMALLINT lastReturnCode_ = 0;
};

} // namespace dbadmin
