// The statement texts that the schema and data engine builds once per table
// from its column definitions: the CREATE TABLE text, the INSERT and UPDATE
// prefixes of the data rows, and which columns form the primary key.
#pragma once

#include <string>
#include <vector>

#include "files/definition_files.h"
#include "ops/schema_types.h"

namespace dbadmin {

// The constraint text that makes a column part of the primary key.
inline constexpr const char kPrimaryKeyConstraint[] = "PRIMARY KEY";

struct TableTexts {
    std::string createText;   // CREATE TABLE T (...)
    std::string insertPrefix; // INSERT INTO T (names) VALUES (
    std::string updatePrefix; // UPDATE T SET
    std::vector<bool> isKey;  // one entry per column, in file order
    bool hasKey = false;
};

// Builds the texts of table tableName from its columns in file order. The
// type rules change only the types written into the create text.
TableTexts BuildTableTexts(const std::string& tableName, const std::vector<ColumnDef>& columns,
                           const TypeRuleContext& context);

} // namespace dbadmin
