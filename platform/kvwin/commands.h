// The subcommands of kvwin. Each takes the words after its name and returns
// the exit status: 0 on success, 1 with a message on standard error.
#pragma once

#include <string>
#include <vector>

#include <windef.h>

namespace kvwin::tool {

using Args = std::vector<std::string>;

int RunReg(const Args& args);
int RunMachine(const Args& args);
int RunRegsvr(const Args& args);
int RunScript(const Args& args);
int RunNet(const Args& args);

// Seeds the account tables and the Time Zones key (machine init); 0, or 1
// after reporting the error.
int SeedAccountsAndTimeZones(bool force, int* written);

// Writes the message for a registry error to standard error; returns 1.
int ReportRegistryError(LONG err, const std::string& what);
// Writes "ERROR: text" to standard error; returns 1.
int ReportUsageError(const std::string& text);

} // namespace kvwin::tool
