// The export step: every table of the table definition file is written to a
// CSV file of its own below wg_path, one line per row, the fields in the
// order of the table's column definition file, so that the import reads the
// file back. Rows are read and written one at a time.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/data_source.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "files/definition_files.h"
#include "files/sql_literals.h"
#include "ops/directory_path.h"
#include "ops/export_fields.h"
#include "ops/missing_file_page.h"
#include "ops/operations.h"
#include "ops/schema_paths.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"
#include <fileapi.h>
#include <kvwin/text_file.h>

namespace dbadmin {
namespace {

constexpr char kAdministrationTitle[] = "Korvane Database Administration";
constexpr char kConnectionFailedText[] = "Korvane ODBC connection failed.<br>";
constexpr char kTableFileCode[] = "<p><font size=-2>[0003]</font>";
constexpr char kColumnFileCode[] = "<p><font size=-2>[0004]</font>";
constexpr char kAdministratorTitle[] = "Korvane Database Administrator";
constexpr char kFolderFailedText[] =
    "Insufficient privileges for creating &quot;Export&quot; folder. <BR>Unable to export data.";
constexpr char kPathTooLongTitle[] = "Path Too Long";
constexpr char kPathTooLongText[] = "The path of an export file is longer than 1023 characters:<p>";
constexpr char kWriteFailedText[] = "Unable to write the export file:<p>";
constexpr char kCreateFailedText[] = "Unable to create the export file ";
constexpr char kSelectAll[] = "SELECT * FROM ";
// SQL Server answers a query of an empty table with an invalid cursor state.
constexpr char kInvalidCursorState[] = "24000";

constexpr size_t kMaxExportPathLength = 1023;

std::string ExportFilePath(const TableDef& table) {
    return CurrentRun().Settings.wg_path + table.exportFolder + "\\" + table.tableName + ".csv";
}

int Stop() {
    CurrentRun().ErrorFlag = true;
    return -1;
}

int StopWithMissingFile(const std::string& path, const char* code) {
    WriteMissingFilePage(path, code);
    return -1;
}

// An export file being written; closed (and on request deleted) by its owner.
// Lines are gathered and handed to the stream in large pieces.
class ExportFile {
  public:
    explicit ExportFile(std::string path) : path_(std::move(path)) {
        file_ = WinFOpen(path_.c_str(), "w");
        if (!file_)
            openError_ = errno;
    }
    ~ExportFile() { Close(); }
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    // Why the file could not be created: the C runtime's text of its error.
    std::string OpenError() const { return std::strerror(openError_); }
    void Write(const std::string& text) {
        pending_ += text;
        if (pending_.size() >= kPendingSize)
            Flush();
    }
    // false when a write or the close failed.
    bool Close() {
        if (!file_)
            return !failed_;
        Flush();
        if (fclose(file_) != 0)
            failed_ = true;
        file_ = nullptr;
        return !failed_;
    }
    void CloseAndDelete() {
        Close();
        DeleteFileA(path_.c_str());
    }

  private:
    static constexpr size_t kPendingSize = 64 * 1024;

    void Flush() {
        if (file_ && fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size())
            failed_ = true;
        pending_.clear();
    }

    std::string path_;
    FILE* file_ = nullptr;
    std::string pending_;
    bool failed_ = false;
    int openError_ = 0;
};

class ExportRun {
  public:
    explicit ExportRun(OdbcEnvironment& environment)
        : dataSource_(CurrentRun().Settings.datasource, CurrentRun().Settings.db_user_id,
                      CurrentRun().Settings.db_pwd, environment, true) {}

    int Run();

  private:
    int ExportTable(const TableDef& table);
    int WriteRows(ExportFile& file, const std::string& path, const std::string& columnPath);

    DataSource dataSource_;
    std::unique_ptr<Statement> query_;
};

int ExportRun::Run() {
    SQLHDBC connection = SQL_NULL_HDBC;
    if (dataSource_.GetConnection(&connection) != 0) {
        WriteMessagePage(kAdministrationTitle,
                         kConnectionFailedText + HtmlEscape(dataSource_.GetError()));
        return Stop();
    }
    dataSource_.ReleaseConnection(connection);

    TableDefList tables;
    if (!tables.Load(CurrentRun().Settings.db_def_path))
        return StopWithMissingFile(CurrentRun().Settings.db_def_path, kTableFileCode);
    TableDef table;
    while (tables.Next(table)) {
        if (ExportTable(table) == -1)
            return -1;
        // The failure was reported once; no later table can be read.
        if (dataSource_.ConnectionLost())
            return Stop();
    }
    return 1;
}

int ExportRun::ExportTable(const TableDef& table) {
    const std::string path = ExportFilePath(table);
    if (path.size() > kMaxExportPathLength) {
        WriteMessagePage(kPathTooLongTitle, kPathTooLongText + HtmlEscape(path));
        return Stop();
    }
    const size_t folderEnd = path.find_last_of("\\/");
    if (folderEnd != std::string::npos && folderEnd > 0 &&
        !CreateDirectoryPath(path.substr(0, folderEnd))) {
        WriteMessagePage(kAdministratorTitle, kFolderFailedText);
        return Stop();
    }

    ExportFile file(path);
    if (!file.IsOpen()) {
        // The table is not exported: that is a failure, though the other
        // tables are still tried.
        WriteErrorLine(kCreateFailedText + path + ": " + file.OpenError());
        CurrentRun().ErrorFlag = true;
        return 1;
    }

    const char* tolerated =
        dataSource_.GetDbmsType() == DbmsSqlServer ? kInvalidCursorState : nullptr;
    if (!ExecuteTolerating(dataSource_, query_, kSelectAll + table.tableName, tolerated, true)) {
        // No rows, or a failed query that ExecuteTolerating has reported:
        // no file either way.
        query_.reset();
        file.CloseAndDelete();
        return 1;
    }
    const int result =
        WriteRows(file, path,
                  ColumnDefinitionPath(CurrentRun().Settings.wg_path, table.schemaFolder,
                                       CurrentRun().Settings.db, table.tableName));
    query_.reset();
    return result;
}

// A value or row that could not be read must not pass for an empty or a
// missing one: the table's file goes, the failure is shown, the export goes
// on with the next table.
int DropUnreadTable(ExportFile& file, const Statement& rows) {
    file.CloseAndDelete();
    WriteErrorLine(rows.GetError());
    CurrentRun().ErrorFlag = true;
    return 1;
}

int ExportRun::WriteRows(ExportFile& file, const std::string& path, const std::string& columnPath) {
    ColumnDefList columns;
    if (!columns.Load(columnPath))
        return StopWithMissingFile(columnPath, kColumnFileCode);

    Statement& rows = *query_;
    // The result's columns are looked up once per table, not once per row.
    std::vector<int> indexes;
    indexes.reserve(columns.Records().size());
    for (const ColumnDef& column : columns.Records())
        indexes.push_back(rows.ColumnIndex(column.columnName));

    std::string line;
    do {
        line.clear();
        for (size_t i = 0; i < indexes.size(); ++i) {
            if (i > 0)
                line += ',';
            AppendExportField(line, columns.Records()[i], rows.GetValueAt(indexes[i]));
        }
        if (!rows.GetError().empty())
            return DropUnreadTable(file, rows);
        line += '\n';
        file.Write(line);
    } while (rows.NextRow());
    // A fetch that failed ended the rows early.
    if (!rows.GetError().empty())
        return DropUnreadTable(file, rows);

    if (!file.Close()) {
        // A cut-off file must not pass for a complete export.
        DeleteFileA(path.c_str());
        WriteMessagePage(kAdministratorTitle, kWriteFailedText + HtmlEscape(path));
        return Stop();
    }
    return 1;
}

} // namespace

int ExportTables() {
    CurrentRun().ErrorFlag = false;
    OdbcEnvironment environment;
    if (!environment.GetError().empty()) {
        WritePageText(environment.GetError());
        return Stop();
    }
    ExportRun run(environment);
    return run.Run();
}

} // namespace dbadmin
