// Recording doubles of the operation steps, linked into a copy of dbadmin
// (dbadmin_dispatch_probe) in place of the real steps, so the tests can see
// which steps the dispatcher calls, with what, in which order, and how it
// reacts to each outcome. Every call is written onto the page as
// "<!--call Name(args)-->". The environment variable KV_PROBE_OPS holds the
// outcomes, comma-separated:
//   initialized                 IsDatabaseInitialized returns true
//   fail=<Step>                 the step writes an error line and sets ErrorFlag
//   upgrade=-1                  RunUpgradeScripts returns -1
//   no=<State>                  CheckShopState(<State>) returns false
//   unusable                    CheckShopState sets its out-flag
#include <cstdlib>
#include <string>

#include "ops/operations.h"
#include "pages/pages.h"
#include "run_state.h"

namespace dbadmin {
namespace {

bool Has(const std::string& option) {
    const char* options = std::getenv("KV_PROBE_OPS");
    if (!options)
        return false;
    const std::string list = std::string(",") + options + ",";
    return list.find("," + option + ",") != std::string::npos;
}

void Record(const std::string& call) {
    WritePageText("<!--call " + call + "-->");
}

std::string Flag(bool value) {
    return value ? "1" : "0";
}

// An operation step: clears ErrorFlag, then fails when told to.
int Step(const std::string& name, const std::string& args = "") {
    Record(name + "(" + args + ")");
    CurrentRun().ErrorFlag = false;
    if (!Has("fail=" + name))
        return 1;
    WriteErrorLine(name + " failed");
    CurrentRun().ErrorFlag = true;
    return -1;
}

} // namespace

int BuildTables(const SchemaOptions& options) {
    return Step("BuildTables", Flag(options.isVendry) + Flag(options.create) +
                                   Flag(options.populate) + Flag(options.upgrade) +
                                   Flag(options.overwrite) + Flag(options.initData));
}

int ExportTables() {
    return Step("ExportTables");
}
int DropTables() {
    return Step("DropTables");
}
int DeleteTableData() {
    return Step("DeleteTableData");
}
int ExecuteSqlStatement() {
    return Step("ExecuteSqlStatement");
}

int RunUpgradeScripts() {
    Step("RunUpgradeScripts");
    return Has("upgrade=-1") ? -1 : 1;
}

bool IsDatabaseInitialized() {
    Record("IsDatabaseInitialized()");
    return Has("initialized");
}

bool CheckShopState(const std::string& state, bool& unusable) {
    Record("CheckShopState(" + state + ")");
    unusable = Has("unusable");
    return !Has("no=" + state);
}

int UpdateShopState() {
    Record("UpdateShopState()");
    return 0;
}

void WriteDbmsSettings(const std::string& subkey) {
    Record("WriteDbmsSettings(" + subkey + ")");
}

int UpdateDatabaseType() {
    Record("UpdateDatabaseType()");
    return 0;
}

} // namespace dbadmin
