// The data passes of the schema and data engine: the rows of an initial-data
// or import file become INSERT statements, and with overwrite a second pass
// over the import file turns them into UPDATE statements keyed by the
// table's primary key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/data_source.h"
#include "db/statement.h"
#include "files/csv_reader.h"
#include "files/definition_files.h"
#include "ops/schema_texts.h"

namespace dbadmin {

enum class DataPass { InitialData, Import, Update };

// One table's state that the passes share.
struct TableWork {
    DataSource& dataSource;
    const std::string& tableName;
    const std::vector<ColumnDef>& columns; // types as the column file writes them
    const TableTexts& texts;
    bool overwrite;
    std::unique_ptr<Statement>& statementSlot; // create, insert and update statements
    std::unique_ptr<Statement>& existenceSlot; // existence query, released after each use
};

// Reads the whole data file and executes one statement per row. Returns 0 at
// the end of the file, and -1 after it has written the page of an invalid
// value or when a statement has found the connection lost (its error line
// written); ErrorFlag is set then, and the caller rolls the table back and
// stops.
int RunDataPass(DataPass pass, const TableWork& work, CsvReader& reader);

} // namespace dbadmin
