// The maintenance steps on the workgroup's data source: whether the database
// is initialised, the upgrade scripts, dropping the tables, deleting their
// rows and running one statement of the administrator's. Each step opens its
// own environment and data source in auto-commit mode, so every statement is
// committed as soon as it has run, and a failed statement does not stop the
// ones after it, unless it found the connection lost.
#include <optional>
#include <string>

#include "db/data_source.h"
#include "db/odbc_environment.h"
#include "db/statement.h"
#include "files/csv_reader.h"
#include "files/definition_files.h"
#include "ops/missing_file_page.h"
#include "ops/operations.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr char kRegistryQuery[] = "select * from Registry";
constexpr char kUpgradeFileEnd[] = "</font>";
constexpr char kDatabaseErrorStart[] =
    "<BR><BR><P><FONT size=1 face='Verdana,Arial' COLOR=#000000><b>Database Error: </b>";
constexpr char kScriptNotReadText[] =
    "The upgrade script could not be read to its end (a statement longer than 67583 "
    "characters, or a read error): ";
constexpr char kDropTable[] = "DROP TABLE ";
constexpr char kDeleteFrom[] = "DELETE FROM ";
// The state of DROP TABLE for a table that does not exist.
constexpr char kTableNotFoundState[] = "S0002";

// The workgroup's data source as every maintenance step opens it.
class WorkgroupSource {
  public:
    WorkgroupSource()
        : dataSource_(CurrentRun().Settings.datasource, CurrentRun().Settings.db_user_id,
                      CurrentRun().Settings.db_pwd, environment_, true) {}
    std::string EnvironmentError() const { return environment_.GetError(); }
    DataSource& Source() { return dataSource_; }

  private:
    OdbcEnvironment environment_;
    DataSource dataSource_;
};

// The environment's error, when there is one, is written bare; flag says
// whether the step also sets ErrorFlag for it.
bool EnvironmentReady(const WorkgroupSource& workgroup, bool flag) {
    const std::string error = workgroup.EnvironmentError();
    if (error.empty())
        return true;
    WritePageText(error);
    if (flag)
        CurrentRun().ErrorFlag = true;
    return false;
}

// The start of a step over the tables of the definition file: clears
// ErrorFlag, loads the table file, then opens the workgroup's data source
// into workgroup. False when the step cannot start, its failure written. The
// upgrade ends its missing-file text with "</font>" and leaves ErrorFlag
// clear on an environment error: the dispatcher fails the run on its -1.
bool StartTableStep(TableDefList& tables, std::optional<WorkgroupSource>& workgroup, bool upgrade) {
    CurrentRun().ErrorFlag = false;
    if (!tables.Load(CurrentRun().Settings.db_def_path)) {
        WriteMissingFilePage(CurrentRun().Settings.db_def_path, upgrade ? kUpgradeFileEnd : "",
                             MissingFileWording::Maintenance);
        return false;
    }
    workgroup.emplace();
    return EnvironmentReady(*workgroup, !upgrade);
}

void WriteDatabaseError(const std::string& error) {
    WritePageText(kDatabaseErrorStart);
    WritePageText(HtmlEscape(error));
}

// Runs one statement of an upgrade script; a failure is written and flagged.
void RunUpgradeStatement(DataSource& dataSource, const char* sqlText) {
    Statement statement(dataSource, sqlText);
    const std::string error = statement.GetError();
    if (error.empty())
        return;
    CurrentRun().ErrorFlag = true;
    WriteDatabaseError(error);
}

void RunUpgradeScript(DataSource& dataSource, const std::string& path) {
    CsvReader reader(path, false);
    for (;;) {
        TokenStatus status;
        const std::string field = reader.NextToken(status);
        if (status == TokenEndOfFile)
            break;
        if (status == TokenLineEnd)
            continue;
        if (status == TokenNoFile) {
            // The absent statement fails as an empty SQL text.
            RunUpgradeStatement(dataSource, nullptr);
            return;
        }
        RunUpgradeStatement(dataSource, field.c_str());
        if (dataSource.ConnectionLost())
            return; // reported once; no statement after it can run
    }
    if (reader.StoppedEarly()) {
        // The rest of the script was not run: that is no success.
        CurrentRun().ErrorFlag = true;
        WriteDatabaseError(kScriptNotReadText + path);
    }
}

// DROP TABLE or DELETE FROM for every table of the definition file; a
// failure in toleratedState (when given) is passed over, any other is
// written and flagged.
int RunForEveryTable(const std::string& prefix, const std::string& suffix,
                     const char* toleratedState) {
    TableDefList tables;
    std::optional<WorkgroupSource> workgroup;
    if (!StartTableStep(tables, workgroup, false))
        return -1;
    TableDef table;
    while (tables.Next(table)) {
        Statement statement(workgroup->Source(), (prefix + table.tableName + suffix).c_str());
        if (statement.GetError().empty())
            continue;
        if (toleratedState && statement.SqlState() == toleratedState)
            continue;
        WriteErrorLine(statement.GetError());
        CurrentRun().ErrorFlag = true;
        // A lost connection fails every later table the same way.
        if (workgroup->Source().ConnectionLost())
            break;
    }
    return 1;
}

} // namespace

bool IsDatabaseInitialized() {
    WorkgroupSource workgroup;
    if (!workgroup.EnvironmentError().empty()) {
        WriteErrorLine(workgroup.EnvironmentError());
        return false;
    }
    Statement registry(workgroup.Source(), kRegistryQuery);
    return registry.GetError().empty();
}

int RunUpgradeScripts() {
    TableDefList tables;
    std::optional<WorkgroupSource> workgroup;
    if (!StartTableStep(tables, workgroup, true))
        return -1;
    TableDef table;
    while (tables.Next(table)) {
        if (!table.upgradeScript.empty())
            RunUpgradeScript(workgroup->Source(),
                             CurrentRun().Settings.wg_path + table.upgradeScript);
        if (workgroup->Source().ConnectionLost())
            break;
    }
    return CurrentRun().ErrorFlag ? -1 : 1;
}

int DropTables() {
    return RunForEveryTable(kDropTable, "", kTableNotFoundState);
}

int DeleteTableData() {
    return RunForEveryTable(kDeleteFrom, ";", nullptr);
}

int ExecuteSqlStatement() {
    CurrentRun().ErrorFlag = false;
    WorkgroupSource workgroup;
    if (!EnvironmentReady(workgroup, true))
        return -1;
    // The administrator's statement runs as given: that is this step's job.
    Statement statement(workgroup.Source(), CurrentRun().Settings.sql_stmt.c_str());
    if (!statement.GetError().empty()) {
        WriteErrorLine(statement.GetError());
        CurrentRun().ErrorFlag = true;
    }
    return 1;
}

} // namespace dbadmin
