// The debug log. Failures of the log (no marker, a file that cannot be
// written) never change the run, so every one of them is silent.
#include "log/import_log.h"
#include "run_state.h"

#include <cstdio>
#include <ctime>

#include <kvwin/clock.h>
#include <kvwin/text_file.h>

namespace dbadmin {
namespace {

constexpr const char* kMarkerFile = "tndebug.txt";
constexpr const char* kLogFile = "tn_import_log.txt";
constexpr const char* kStampFormat = "%I:%M:%S %p %m/%d/%Y=>";

bool CanOpenForReading(const char* path) {
    FILE* file = WinFOpen(path, "r");
    if (!file)
        return false;
    fclose(file);
    return true;
}

} // namespace

void InitImportLog() {
    if (CanOpenForReading(kMarkerFile))
        CurrentRun().LogEnabled = true;
    if (!CurrentRun().LogEnabled)
        return;
    if (FILE* log = WinFOpen(kLogFile, "w"))
        fclose(log);
}

void WriteImportLog(const char* text) {
    if (!CurrentRun().LogEnabled)
        return;
    FILE* log = WinFOpen(kLogFile, "at");
    if (!log)
        return;
    char stamp[128] = "";
    const time_t now = WinTime(nullptr);
    struct tm local = {};
    if (localtime_s(&local, &now) != 0 || strftime(stamp, sizeof stamp, kStampFormat, &local) == 0)
        stamp[0] = '\0';
    fprintf(log, "%s%s\n", stamp, text ? text : "");
    fclose(log);
}

void LogMessage(const char* text) {
    WriteImportLog(text);
}

} // namespace dbadmin
