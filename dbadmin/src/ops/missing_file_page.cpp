// The "Unable To Locate File" page of the schema engine and the export. The
// path comes from the form or the definition files, so it is escaped.
#include "ops/missing_file_page.h"

#include "pages/pages.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr char kMissingFileTitle[] = "Unable To Locate File";
constexpr char kMissingFileText[] =
    "Unable to locate or detected a problem with the database definition file:<p>";
constexpr char kVerifyInstallText[] = "<p>Please verify that ";
constexpr char kProductName[] = "Korvane";
constexpr char kInstalledText[] = " is correctly installed";

} // namespace

void WriteMissingFilePage(const std::string& path, const char* code) {
    std::string text = kMissingFileText;
    text += HtmlEscape(path);
    text += kVerifyInstallText;
    text += kProductName;
    text += kInstalledText;
    text += code;
    WriteMessagePage(kMissingFileTitle, text);
    CurrentRun().ErrorFlag = true;
}

} // namespace dbadmin
