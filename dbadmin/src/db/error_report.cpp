// The error report of a failed ODBC step: the driver manager's diagnostic
// for the handles involved, then the installation, the request's CGI
// variables, the failing operation and the last query, one labelled line
// each.
#include "db/error_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "ascii_text.h"
#include "run_state.h"
#include "settings/product_settings.h"
#include <kvwin/clock.h>
#include <kvwin/reg_key.h>
#include <sysinfoapi.h>
#include <winreg.h>

namespace dbadmin {
namespace {

constexpr const char* kProductName = "Korvane";
constexpr const char* kUnknownOdbcError = "Unknown ODBC Error";
constexpr const char* kUnknownOs = "unknown";

constexpr size_t kLabelWidth = 22;
constexpr size_t kShortLabelWidth = 12;
constexpr size_t kRuleLength = 58;

constexpr SQLSMALLINT kMessageBufferLength = 511;

constexpr const char* kProductOptionsKey = "SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr const char* kProductTypeValue = "ProductType";

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void AppendLine(std::string* report, const char* label, size_t width, const std::string& value) {
    report->push_back('\n');
    report->append(label);
    const size_t length = std::strlen(label);
    if (length < width)
        report->append(width - length, ' ');
    report->append(value);
}

// "Workstation ", "Server " or nothing, from the NT product type.
std::string ProductTypePiece() {
    kvwin::RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductOptionsKey, 0, KEY_QUERY_VALUE, key.out()) !=
        ERROR_SUCCESS)
        return "";
    char value[80] = {};
    DWORD size = 78; // leaves the terminator of the buffer untouched
    DWORD type = REG_NONE;
    LSTATUS status = RegQueryValueExA(key.get(), kProductTypeValue, nullptr, &type,
                                      reinterpret_cast<BYTE*>(value), &size);
    if (status != ERROR_SUCCESS)
        return "";
    if (kvwin::EqualsIgnoringAsciiCase(value, "WINNT"))
        return "Workstation ";
    if (kvwin::EqualsIgnoringAsciiCase(value, "SERVERNT"))
        return "Server ";
    return "";
}

} // namespace

bool IsConnectionGone(const std::string& sqlState, const std::string& report) {
    if (sqlState.size() == 5 && sqlState.compare(0, 2, "08") == 0)
        return true;
    const std::string_view message = std::string_view(report).substr(0, report.find('\n'));
    return ContainsIgnoreCase(message, "connection not open");
}

std::string GetTimestamp() {
    time_t now = WinTime(nullptr);
    const char* text = std::ctime(&now);
    if (!text)
        return "";
    std::string stamp = text;
    if (!stamp.empty() && stamp.back() == '\n')
        stamp.pop_back();
    return stamp;
}

std::string GetOsDescription() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version))
        return kUnknownOs;

    switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        return "Microsoft Win32s ";
    case VER_PLATFORM_WIN32_WINDOWS:
        if (version.dwMajorVersion > 4 ||
            (version.dwMajorVersion == 4 && version.dwMinorVersion > 0))
            return "Microsoft Windows 98 (or Me) ";
        return "Microsoft Windows 95 ";
    case VER_PLATFORM_WIN32_NT: {
        std::string description;
        if (version.dwMajorVersion <= 4) {
            description = "Microsoft Windows NT ";
            description += ProductTypePiece();
        } else if (version.dwMajorVersion == 5) {
            description = "Microsoft Windows 2000 ";
        } else {
            description = "Unknown ";
        }
        char numbers[32];
        std::snprintf(numbers, sizeof numbers, "%d.%d ", static_cast<int>(version.dwMajorVersion),
                      static_cast<int>(version.dwMinorVersion));
        return description + numbers;
    }
    default:
        return kUnknownOs;
    }
}

std::string BuildErrorReport(const char* operation, const char* location, SQLSMALLINT returnCode,
                             SQLHENV environment, SQLHDBC connection, SQLHSTMT statement,
                             SQLINTEGER* nativeErrorOut, std::string* sqlStateOut) {
    const std::string timestamp = GetTimestamp();

    // Buffers with room to spare: the driver manager is told 511 bytes of
    // message, and a SQLSTATE is five characters and its terminator.
    SQLCHAR sqlState[16] = {};
    SQLINTEGER nativeError = 0;
    SQLCHAR message[512] = {};
    SQLSMALLINT messageLength = 0;
    SQLError(environment, connection, statement, sqlState, &nativeError, message,
             kMessageBufferLength, &messageLength);
    const char* messageText = reinterpret_cast<const char*>(message);
    const char* stateText = reinterpret_cast<const char*>(sqlState);
    const std::string state(stateText, strnlen(stateText, 5));

    std::string report;
    if (messageLength > 0)
        report.assign(messageText, strnlen(messageText, kMessageBufferLength));
    else
        report = kUnknownOdbcError;

    AppendLine(&report, "Product:", kLabelWidth,
               std::string(kProductName) + " " + ReadProductSetting("", "VersionString"));
    AppendLine(&report, "Web Server (install):", kLabelWidth, ReadProductSetting("", "WebServer"));
    AppendLine(&report, "Web Server (cgi):", kLabelWidth, EnvironmentValue("SERVER_SOFTWARE"));
    AppendLine(&report, "Operating System:", kLabelWidth, GetOsDescription());
    AppendLine(&report, "Browser (cgi/http):", kLabelWidth, EnvironmentValue("HTTP_USER_AGENT"));
    AppendLine(&report, "Timestamp:", kLabelWidth, timestamp);
    AppendLine(&report, "Operation:", kLabelWidth, operation ? operation : "");
    AppendLine(&report, "Location:", kLabelWidth, location ? location : "");
    AppendLine(&report, "Web Host (install):", kLabelWidth, ReadProductSetting("", "WebHost"));
    AppendLine(&report, "Server Name (cgi):", kLabelWidth, EnvironmentValue("SERVER_NAME"));
    AppendLine(&report, "Server Port (cgi):", kLabelWidth, EnvironmentValue("SERVER_PORT"));
    AppendLine(&report, "SQL Error Code:", kLabelWidth, std::to_string(returnCode));
    AppendLine(&report, "Native Error Code:", kLabelWidth, std::to_string(nativeError));
    AppendLine(&report, "SQL State:", kLabelWidth, state);
    AppendLine(&report, "Template:", kShortLabelWidth, "");
    AppendLine(&report, "Command:", kShortLabelWidth, "");
    AppendLine(&report, "Last Query:", kShortLabelWidth, CurrentRun().LastQuery);
    report.push_back('\n');
    report.append(kRuleLength, '-');
    report.append("\n\n");

    if (nativeErrorOut)
        *nativeErrorOut = nativeError;
    if (sqlStateOut)
        *sqlStateOut = state;
    return report;
}

} // namespace dbadmin
