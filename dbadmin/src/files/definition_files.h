// The table definition file and the column definition files: their records,
// the loaded lists and the auto-increment type test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbadmin {

struct TableDef {
    int id = 0;
    std::string tableName;
    std::string schemaFolder;
    std::string initDataFolder;
    std::string dataFolder;
    std::string exportFolder;
    std::string upgradeScript;
};

struct ColumnDef {
    int position = 0;
    std::string columnName;
    std::string sqlType;
    std::string constraint;
};

class TableDefList {
  public:
    // 1 when the whole file was read; 0 when it cannot be opened (silently) or
    // a record is malformed (the syntax-error text is written to the page).
    int Load(const std::string& path);
    // A copy of the next record; 0 when all have been handed out.
    int Next(TableDef& record);
    const std::vector<TableDef>& Records() const { return records_; }

  private:
    size_t cursor_ = 0;
    std::vector<TableDef> records_;
};

class ColumnDefList {
  public:
    int Load(const std::string& path);
    int Next(ColumnDef& record);
    const std::vector<ColumnDef>& Records() const { return records_; }

  private:
    size_t cursor_ = 0;
    std::vector<ColumnDef> records_;
};

// True when the whole text is "AUTOINCREMENT" or "INT IDENTITY", any case.
bool IsAutoIncrementType(std::string_view type);

} // namespace dbadmin
