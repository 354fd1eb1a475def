// The schema and data engine behind create_schema, init_db, import and
// upgrade: for every table of the table definition file it builds the
// CREATE TABLE text from the table's column definition file and, as the
// flags ask, creates the table and loads its initial and import data. Each
// table's work is one transaction.
#include <memory>
#include <string>
#include <vector>

#include "db/data_source.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "files/csv_reader.h"
#include "files/definition_files.h"
#include "files/sql_literals.h"
#include "ops/missing_file_page.h"
#include "ops/operations.h"
#include "ops/schema_passes.h"
#include "ops/schema_paths.h"
#include "ops/schema_texts.h"
#include "ops/store_registry.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr const char kAdministratorTitle[] = "Korvane Database Administrator";
constexpr const char kConnectionFailedText[] = "Korvane ODBC connection to data source failed.<br>";
constexpr const char kStoreRegistryTitle[] = "Tendrel Marketkeeper";
constexpr const char kStoreRegistryExistsText[] =
    "Tendrel Vendry has already been previously created.";
constexpr const char kSubstitutionQuery[] = "SELECT * FROM Substitution";
constexpr const char kTableFileCode[] = "<p><font size=-2>[0005]</font>";
constexpr const char kColumnFileCode[] = "<p><font size=-2>[0006]</font>";
constexpr const char kPathTooLongTitle[] = "Path Too Long";
constexpr const char kPathTooLongText[] =
    "The path of a definition or data file is longer than 511 characters:<p>";
constexpr const char kTableExistsState[] = "S0001";

// Refuses a path that the CSV reader could not hold; true when refused.
bool RefuseLongPath(const std::string& path) {
    if (!IsPathTooLong(path)) {
        return false;
    }
    WriteMessagePage(kPathTooLongTitle, kPathTooLongText + HtmlEscape(path));
    CurrentRun().ErrorFlag = true;
    return true;
}

// One run's connection and its working state. Members are destroyed in
// reverse order: readers and statements, then the data source, then the
// environment.
class SchemaRun {
  public:
    SchemaRun(OdbcEnvironment& environment, const SchemaOptions& options)
        : dataSource_(
              options.isVendry ? std::string(kStoreRegistryName) : CurrentRun().Settings.datasource,
              CurrentRun().Settings.db_user_id, CurrentRun().Settings.db_pwd, environment, true),
          options_(options) {}

    int Run();

  private:
    int RunTable(const TableDef& table);
    int TransactionFailed();
    // Opens a data file into the reader slot; false when it cannot be opened.
    bool OpenData(const std::string& path) { return OpenDataFile(reader_, path); }

    DataSource dataSource_;
    std::unique_ptr<CsvReader> reader_;
    std::unique_ptr<Statement> statement_;
    std::unique_ptr<Statement> existence_;
    const SchemaOptions options_;
};

int SchemaRun::Run() {
    SQLHDBC connection = SQL_NULL_HDBC;
    if (dataSource_.GetConnection(&connection) != 0) {
        WriteMessagePage(kAdministratorTitle,
                         kConnectionFailedText + HtmlEscape(dataSource_.GetError()));
        CurrentRun().ErrorFlag = true;
        return -1;
    }
    if (options_.isVendry) {
        // The store registry is created once: any substitution row means it
        // exists. A failed query (no such table) lets the run go on.
        Statement substitution(dataSource_, kSubstitutionQuery);
        if (substitution.GetError().empty()) {
            WriteMessagePage(kStoreRegistryTitle, kStoreRegistryExistsText);
            CurrentRun().ErrorFlag = true;
            return -1;
        }
    }
    // Without manual-commit mode no table could be rolled back.
    if (dataSource_.BeginTransaction() != 0) {
        return TransactionFailed();
    }

    const std::string& tablePath = CurrentRun().Settings.db_def_path;
    if (RefuseLongPath(tablePath)) {
        dataSource_.Rollback();
        return -1;
    }
    TableDefList tables;
    if (!tables.Load(tablePath)) {
        WriteMissingFilePage(tablePath, kTableFileCode);
        dataSource_.Rollback();
        return -1;
    }
    TableDef table;
    while (tables.Next(table)) {
        if (RunTable(table) == -1) {
            return -1;
        }
    }
    if (dataSource_.Commit() != 0) {
        return TransactionFailed();
    }
    return 1;
}

// A transaction call that failed ends the run: its report as the error line,
// and the open work rolled back, so that nothing of it counts as stored.
int SchemaRun::TransactionFailed() {
    WriteErrorLine(dataSource_.GetError());
    CurrentRun().ErrorFlag = true;
    dataSource_.Rollback();
    return -1;
}

int SchemaRun::RunTable(const TableDef& table) {
    if (table.schemaFolder.empty()) {
        return 1;
    }
    // Makes the previous table's statements permanent.
    if (dataSource_.Commit() != 0) {
        return TransactionFailed();
    }

    const std::string columnPath =
        ColumnDefinitionPath(CurrentRun().Settings.wg_path, table.schemaFolder,
                             CurrentRun().Settings.db, table.tableName);
    if (RefuseLongPath(columnPath)) {
        dataSource_.Rollback();
        return -1;
    }
    std::vector<ColumnDef> columns;
    {
        ColumnDefList list;
        if (!list.Load(columnPath)) {
            WriteMissingFilePage(columnPath, kColumnFileCode);
            dataSource_.Rollback();
            return -1;
        }
        columns.reserve(list.Records().size());
        ColumnDef column;
        while (list.Next(column)) {
            columns.push_back(column);
        }
    }
    TypeRuleContext context{dataSource_.GetDbmsType(), CurrentRun().Settings.db,
                            CurrentRun().Settings.charset};
    const TableTexts texts = BuildTableTexts(table.tableName, columns, context);

    if (options_.create) {
        ExecuteTolerating(dataSource_, statement_, texts.createText, kTableExistsState, false);
        if (dataSource_.ConnectionLost()) {
            dataSource_.Rollback();
            return -1;
        }
    }

    TableWork work{dataSource_,        table.tableName, columns,   texts,
                   options_.overwrite, statement_,      existence_};
    // Every pass that stops the run rolls back this table's statements only.
    auto runPass = [&](DataPass pass, const std::string& path) {
        if (RefuseLongPath(path)) {
            dataSource_.Rollback();
            return -1;
        }
        if (!OpenData(path)) {
            return 0; // a data file that is missing is no error
        }
        if (RunDataPass(pass, work, *reader_) == -1) {
            dataSource_.Rollback();
            return -1;
        }
        return 0;
    };

    if (options_.create && options_.initData && !table.initDataFolder.empty()) {
        const std::string path =
            InitialDataPath(CurrentRun().Settings.wg_path, table.initDataFolder,
                            CurrentRun().Settings.kv_version, table.tableName);
        if (runPass(DataPass::InitialData, path) == -1) {
            return -1;
        }
    }
    if (options_.populate && !table.dataFolder.empty()) {
        const std::string path =
            ImportDataPath(CurrentRun().Settings.wg_path, table.dataFolder, table.tableName);
        if (runPass(DataPass::Import, path) == -1) {
            return -1;
        }
        if (options_.overwrite && runPass(DataPass::Update, path) == -1) {
            return -1;
        }
    }
    reader_.reset();
    return 1;
}

} // namespace

int BuildTables(const SchemaOptions& options) {
    CurrentRun().ErrorFlag = false;
    OdbcEnvironment environment;
    if (!environment.GetError().empty()) {
        WritePageText(environment.GetError());
        CurrentRun().ErrorFlag = true;
        return -1;
    }
    // The upgrade run only checks the definition files: with neither create
    // nor populate no statement is sent, whatever options.upgrade says.
    SchemaRun run(environment, options);
    return run.Run();
}

} // namespace dbadmin
