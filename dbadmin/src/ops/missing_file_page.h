// The page that the schema engine and the export write when a definition
// file cannot be read: the file's path and a code that tells which file
// (and which step) it was.
#pragma once

#include <string>

namespace dbadmin {

// Writes the "Unable To Locate File" message page for path, ending in code
// (the caller's "<p><font size=-2>[000n]</font>"), and sets ErrorFlag.
void WriteMissingFilePage(const std::string& path, const char* code);

} // namespace dbadmin
