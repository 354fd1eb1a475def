// The state of one dbadmin run, in one object: the flags that steer the run,
// the request and its settings, the last query, the literal rules' progress
// and pending CSV error, and whether the debug log is on. A process makes
// one run; tests that make several reset it between them with ResetRun.
#pragma once

#include <string>

#include "request/request_settings.h"

namespace dbadmin {

class CgiRequest;

struct RunState {
    // A step has reported a failure: the remaining steps are not started and
    // the run ends as a failure. The six operation steps clear it as they start.
    bool ErrorFlag = false;
    // The request is for the store registry "Vendry_Info" itself.
    bool IsVendryRequest = false;
    // The debug log is on; set only by InitImportLog.
    bool LogEnabled = false;
    // The run's one request; set by the CgiRequest constructor.
    CgiRequest* CurrentRequest = nullptr;
    // The seventeen form-field values, copied once by ReadFormFields.
    RequestSettings Settings;
    // The last SQL text given to a Statement; printed by every error report.
    std::string LastQuery;
    // The message of a pending CSV error, shown and emptied by ReportCsvError.
    std::string CsvErrorText;
    // An empty value met a numeric column during this run; never cleared.
    bool NumericNullFlag = false;
    // FormatSqlValue calls since the last progress image.
    int ProgressCounter = 0;
};

// The process's one run.
RunState& CurrentRun();

// Back to the state of a new process. A request that is still alive stays
// alive but is no longer the current one.
void ResetRun();

} // namespace dbadmin
