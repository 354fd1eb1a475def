// A dbadmin request as the web server makes it for one workgroup: the form,
// the working folder, the machine store and the data sources of an
// OdbcConfig.
#pragma once

#include <string>
#include <utility>

#include "support/cgi_run.h"
#include "support/odbc_setup.h"

namespace kvtest {

inline CgiRequest DbadminRequest(FormFields fields, const std::string& workingDir,
                                 const std::string& machineStore, const OdbcConfig& config) {
    CgiRequest request;
    request.fields = std::move(fields);
    request.workingDir = workingDir;
    request.env["KVWIN_MACHINE"] = machineStore;
    request.env["ODBCSYSINI"] = config.OdbcSysIni();
    request.env["ODBCINI"] = config.OdbcIni();
    return request;
}

} // namespace kvtest
