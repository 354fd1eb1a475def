// The multi-line report that a failed ODBC step keeps as its error text, and
// the texts it is made of.
#pragma once

#include <string>

#include <kvwin/odbc.h>

namespace dbadmin {

std::string BuildErrorReport(const char* operation, const char* location, SQLSMALLINT returnCode,
                             SQLHENV environment, SQLHDBC connection, SQLHSTMT statement,
                             SQLINTEGER* nativeErrorOut = nullptr,
                             std::string* sqlStateOut = nullptr);

// Whether a failure leaves its connection unusable: a connection state
// (SQLSTATE class 08), or a driver that says its connection is not open. The
// report is BuildErrorReport's; its first line is the driver's message.
bool IsConnectionGone(const std::string& sqlState, const std::string& report);

// The local time as ctime writes it, without the final line feed.
std::string GetTimestamp();
// "Microsoft Windows 2000 5.2 " and the like; "unknown" when the version
// cannot be read.
std::string GetOsDescription();

} // namespace dbadmin
