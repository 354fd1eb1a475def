// The page that the schema engine, the export and the maintenance steps
// write when a definition file cannot be read: the file's path and an ending
// that tells which file (and which step) it was.
#pragma once

#include <string>

namespace dbadmin {

// The opening of the page's text. The schema engine and the export write
// "Unable to locate or detected ...", the maintenance steps have a comma
// after "locate".
enum class MissingFileWording { Engine, Maintenance };

// Writes the "Unable To Locate File" message page for path, ending in ending
// (the engine's and the export's "<p><font size=-2>[000n]</font>", the
// upgrade's "</font>", or nothing), and sets ErrorFlag.
void WriteMissingFilePage(const std::string& path, const char* ending,
                          MissingFileWording wording = MissingFileWording::Engine);

} // namespace dbadmin
