// The body of the success page: the operation's success text (or the form's
// own message, or the about banner of get_version) and the OK form that
// leads back to the workgroup.
#include "pages/page_parts.h"
#include "pages/pages.h"
#include "request/cgi_request.h"
#include "request/request_settings.h"
#include "run_state.h"

namespace dbadmin {
namespace {

struct SuccessText {
    std::string_view keyword;
    std::string_view text;
};

// In the order in which the keyword is tested.
constexpr SuccessText kSuccessTexts[] = {
    {"create_schema", "Created the Korvane database schema successfully."},
    {"init_db", "Initialized the Korvane tables successfully."},
    {"populate_data", "Populated the Korvane tables with data successfully."},
    {"import", "Initialized and populated the Korvane tables successfully."},
    {"upgrade", "Upgraded the Korvane tables to the latest version successfully."},
    {"erase_database", "Deleted the Korvane tables successfully."},
    {"erase_datasets",
     "Deleted the datasets in the latest version of the Korvane database successfully."},
    {"execute_sql", "SQL statement executed successfully."},
};
constexpr std::string_view kGetVersion = "get_version";
constexpr std::string_view kExport = "export";
constexpr std::string_view kExportText = "Exported the Korvane tables successfully";
constexpr std::string_view kOtherText = "Action completed.";

constexpr std::string_view kUtilityName = "Korvane Database Administration Utility";
constexpr std::string_view kBannerVersion = "4";
constexpr std::string_view kCompanyImage = "/Images/company.gif";
constexpr std::string_view kProductImage = "/Images/product.gif";

constexpr std::string_view kHeading = "<font face=arial size=2><b>Database Administration</b>"
                                      "</font><br><center><font face=arial size=2>";
constexpr std::string_view kTextPrefix = "<p>&nbsp;";

constexpr std::string_view kFormStart = "<BR><BR><FORM ACTION=\"";
constexpr std::string_view kFormMethod = "\" METHOD=POST>";
constexpr std::string_view kLabelledButtonStart = "<INPUT TYPE=SUBMIT NAME=OK VALUE=\"";
constexpr std::string_view kLabelledButtonEnd = "\">";
constexpr std::string_view kOkButton = "<INPUT TYPE=SUBMIT NAME=OK VALUE=OK>";
constexpr std::string_view kHiddenFieldStart = "<INPUT TYPE=HIDDEN NAME=\"wg_name\" VALUE=\"";
constexpr std::string_view kFormEnd = "\"></FORM>";

void WriteSuccessText() {
    if (!CurrentRun().Settings.ok_msg.empty()) {
        WritePageText(HtmlEscape(CurrentRun().Settings.ok_msg));
        return;
    }
    const std::string& keyword = CurrentRun().Settings.importer_function;
    for (const SuccessText& entry : kSuccessTexts) {
        if (keyword != entry.keyword)
            continue;
        WritePageText(kTextPrefix);
        WritePageText(entry.text);
        return;
    }
    if (keyword == kGetVersion) {
        if (CurrentRun().CurrentRequest) {
            CurrentRun().CurrentRequest->WriteAboutBanner(
                std::string(kUtilityName), std::string(kBannerVersion),
                CurrentRun().Settings.image_dir + std::string(kCompanyImage),
                CurrentRun().Settings.image_dir + std::string(kProductImage));
        }
        return;
    }
    WritePageText(kTextPrefix);
    WritePageText(keyword == kExport ? kExportText : kOtherText);
}

void WriteOkForm() {
    if (CurrentRun().Settings.ok_href.empty()) {
        WriteBackButton();
        return;
    }
    WritePageText(kFormStart);
    WritePageText(HtmlEscape(CurrentRun().Settings.ok_href));
    WritePageText(kFormMethod);
    if (CurrentRun().Settings.button_label.empty()) {
        WritePageText(kOkButton);
    } else {
        WritePageText(kLabelledButtonStart);
        WritePageText(HtmlEscape(CurrentRun().Settings.button_label));
        WritePageText(kLabelledButtonEnd);
    }
    WritePageText(kHiddenFieldStart);
    WritePageText(HtmlEscape(CurrentRun().Settings.wg_name));
    WritePageText(kFormEnd);
}

} // namespace

void WriteResultPage() {
    WritePageBanner();
    WriteStatusStrip();
    if (CurrentRun().ErrorFlag)
        return;
    WritePanelOpening();
    WritePageText(kHeading);
    WriteSuccessText();
    WriteOkForm();
    WritePanelClosing();
}

} // namespace dbadmin
