// The debug log of a run: on only when the marker file "tndebug.txt" can be
// read in the working directory; entries go to "tn_import_log.txt" there,
// each a local time stamp, the text and a newline.
#pragma once

namespace dbadmin {

// Decides whether the log is on and, when it is, empties the log file.
void InitImportLog();
// Appends one entry when the log is on; a file that cannot be opened drops
// the entry silently.
void WriteImportLog(const char* text);
// The dispatcher's way to log: the same as WriteImportLog.
void LogMessage(const char* text);

} // namespace dbadmin
