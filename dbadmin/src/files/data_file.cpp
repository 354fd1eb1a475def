// Opening of an initial-data or import file into the caller's reader slot.
#include "files/sql_literals.h"

namespace dbadmin {

bool OpenDataFile(std::unique_ptr<CsvReader>& readerSlot, const std::string& path) {
    // The old reader closes its file before the new one opens.
    readerSlot.reset();
    // Many tools end a data file's last line without a line break: it is
    // loaded as if the line break were there.
    readerSlot = std::make_unique<CsvReader>(path, true, UnendedLastLine::Ended);
    return readerSlot->IsOpen();
}

} // namespace dbadmin
