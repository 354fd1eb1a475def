// The "Unable To Locate File" page of the schema engine, the export and the
// maintenance steps. The path comes from the form or the definition files,
// so it is escaped.
#include "ops/missing_file_page.h"

#include "pages/pages.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr char kMissingFileTitle[] = "Unable To Locate File";
constexpr char kEngineText[] =
    "Unable to locate or detected a problem with the database definition file:<p>";
constexpr char kMaintenanceText[] =
    "Unable to locate, or detected a problem with the database definition file:<p>";
constexpr char kVerifyInstallText[] = "<p>Please verify that Korvane is correctly installed";

} // namespace

void WriteMissingFilePage(const std::string& path, const char* ending, MissingFileWording wording) {
    std::string text = wording == MissingFileWording::Maintenance ? kMaintenanceText : kEngineText;
    text += HtmlEscape(path);
    text += kVerifyInstallText;
    text += ending;
    WriteMessagePage(kMissingFileTitle, text);
    CurrentRun().ErrorFlag = true;
}

} // namespace dbadmin
