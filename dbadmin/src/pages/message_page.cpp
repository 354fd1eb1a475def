// The message page that refusals and failures use, the error line of the
// database steps and the progress image of long imports.
#include "pages/page_parts.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr std::string_view kTitleStart = "<font face=arial size=3><b><center><FONT SIZE=3>";
constexpr std::string_view kTitleEnd = "</FONT></center></b></font><br>";
constexpr std::string_view kTextStart = "<center><FONT SIZE=3><BR><CENTER><FONT>";

constexpr std::string_view kErrorLineStart = "<BR><BR><P><FONT COLOR=#000000>";

constexpr std::string_view kProgressImageStart = "<img src=";
constexpr std::string_view kProgressImagePath = "/Images/statusbar.gif";

} // namespace

void WriteMessagePage(const std::string& title, const std::string& text) {
    WritePageBanner();
    WriteStatusStrip();
    WritePanelOpening();
    WritePageText(kTitleStart);
    WritePageText(title);
    WritePageText(kTitleEnd);
    WritePageText(kTextStart);
    WritePageText(text);
    WriteBackButton();
    WritePanelClosing();
}

void WriteErrorLine(const std::string& text) {
    WritePageText(kErrorLineStart);
    WritePageText(HtmlEscape(text));
}

void WriteProgressImage(bool show) {
    if (!show)
        return;
    WritePageText(kProgressImageStart);
    WritePageText(QuotedImageSource(CurrentRun().Settings.image_dir, kProgressImagePath));
    WritePageText(">\n");
    FlushPage();
}

} // namespace dbadmin
