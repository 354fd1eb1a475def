// SQL literals of CSV values, the VALUES and SET lists built from them, the
// report of an invalid value, and statements run with expected failures kept
// quiet.
#pragma once

#include <memory>
#include <string>

#include "db/data_source.h"
#include "db/statement.h"
#include "files/csv_reader.h"
#include "files/definition_files.h"

namespace dbadmin {

// One progress image is written for every this many values.
inline constexpr int kValuesPerProgressImage = 4500;

std::string FormatSqlValue(const std::string& value, const std::string& type);
void AppendInsertValue(std::string& list, const std::string& value, const std::string& type,
                       bool& first);
void AppendSetAssignment(std::string& list, const std::string& value, const std::string& type,
                         const std::string& columnName, bool& first);
// 0, or -1 after writing the "Invalid CSV File Syntax" page.
int ReportCsvError(const std::string& path, const CsvReader& reader, const ColumnDef& column);
// Replaces the slot's reader with one on path (apostrophes doubled); true
// when the file is open.
bool OpenDataFile(std::unique_ptr<CsvReader>& readerSlot, const std::string& path);
// Runs sqlText into the slot; true on success. toleratedState may be null.
bool ExecuteTolerating(DataSource& dataSource, std::unique_ptr<Statement>& statementSlot,
                       const std::string& sqlText, const char* toleratedState, bool noRowIsFalse);

} // namespace dbadmin
