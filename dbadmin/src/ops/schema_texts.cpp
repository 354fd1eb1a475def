// Builds a table's CREATE TABLE text and the prefixes of its INSERT and
// UPDATE statements, appending to each text once per column.
#include "ops/schema_texts.h"

namespace dbadmin {

TableTexts BuildTableTexts(const std::string& tableName, const std::vector<ColumnDef>& columns,
                           const TypeRuleContext& context) {
    TableTexts texts;
    texts.createText = "CREATE TABLE " + tableName + " (";
    texts.insertPrefix = "INSERT INTO " + tableName + " (";
    texts.updatePrefix = "UPDATE " + tableName + " SET ";
    std::string keyClause = "CONSTRAINT " + tableName + "primary_key " + "PRIMARY KEY (";
    texts.isKey.reserve(columns.size());

    bool firstColumn = true;
    bool firstInserted = true;
    for (const ColumnDef& column : columns) {
        if (!firstColumn) {
            texts.createText += ',';
        }
        firstColumn = false;
        if (!IsAutoIncrementType(column.sqlType)) {
            if (!firstInserted) {
                texts.insertPrefix += ',';
            }
            firstInserted = false;
            texts.insertPrefix += column.columnName;
        }
        texts.createText += column.columnName;
        texts.createText += ' ';
        texts.createText += RewriteColumnType(column.sqlType, context);

        bool isKey = column.constraint == kPrimaryKeyConstraint;
        texts.isKey.push_back(isKey);
        if (isKey) {
            if (texts.hasKey) {
                keyClause += ',';
            }
            texts.hasKey = true;
            keyClause += column.columnName;
        } else if (!column.constraint.empty()) {
            // The constraint is named after the table and the column.
            texts.createText += " CONSTRAINT ";
            texts.createText += tableName;
            texts.createText += column.columnName;
            texts.createText += ' ';
            texts.createText += column.constraint;
        }
    }
    if (texts.hasKey) {
        texts.createText += ", ";
        texts.createText += keyClause;
        texts.createText += ')';
    }
    texts.createText += ')';
    texts.insertPrefix += ") VALUES (";
    return texts;
}

} // namespace dbadmin
