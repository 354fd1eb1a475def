// The banner strip and the Mode/Status strip that open the message and
// result pages, and the panel that holds their text.
#include "pages/page_parts.h"
#include "pages/pages.h"
#include "request/request_settings.h"
#include "run_state.h"

namespace dbadmin {
namespace {

constexpr std::string_view kHideBar = "yes";

constexpr std::string_view kBannerStart =
    "<table width=100% border=0 cellpadding=0 cellspacing=0 bgcolor=000000>"
    "<tr><td>"
    "<table width=100% border=0 cellpadding=1 cellspacing=1>"
    "<tr>"
    "<td bgcolor=ADADCE width=200><img border=0 src=";
constexpr std::string_view kBannerLeftImage = "/Images/import_top_left.gif";
constexpr std::string_view kBannerMiddle = "></td><td bgcolor=FFCE63 width=*><img border=0 src=";
constexpr std::string_view kBannerRightImage = "/Images/import_top_right.gif";
constexpr std::string_view kBannerEnd = "></td>"
                                        "</tr>"
                                        "</table>"
                                        "</td></tr>"
                                        "</table>"
                                        "<p>";

constexpr std::string_view kStatusStrip =
    "<table width=100% border=1 bgcolor=#000000 cellspacing=0 cellpadding=0><tr><td>"
    "<table width=100% border=0 bgcolor=#C0C0C0 cellspacing=0 cellpadding=0><tr>"
    "<td bgcolor=#C0C0C0 width=8>&nbsp;</td><td bgcolor=#C0C0C0 width=1%>"
    "<font face=\"MS Sans Serif,Arial\" size=1>Mode</font>"
    "</td><td bgcolor=#C0C0C0 width=10>&nbsp;</td><td bgcolor=#000000 width=8>&nbsp;"
    "</td><td bgcolor=#000000 width=25%><font face=\"Courier,Arial\" size=1 color=#00FF00>"
    "Database Administration</td><td bgcolor=#000000 width=8>&nbsp;</td>"
    "<td bgcolor=#C0C0C0 width=8>"
    "&nbsp; </td><td bgcolor=#C0C0C0 width=1%><font face=\"MS Sans Serif,Arial\" size=1>"
    "Status</font></td><td bgcolor=#C0C0C0 width=10>&nbsp;</td><td bgcolor=#000000 width=8>"
    "&nbsp;</td><td bgcolor=#000000 width=75%><font face=\"Courier,Arial\" size=1 "
    "color=#00FF00>"
    "Ready</td><td bgcolor=#000000 width=8>&nbsp;</td></tr></table></td></tr></table>";

constexpr std::string_view kPanelOpening =
    "<table width=100&#037; cellspacing=0 cellpadding=10 border=0 bgcolor=#C0C0C0><tr><td>"
    "<table width=100&#037; cellspacing=0 cellpadding=10 border=1 bgcolor=#C0C0C0><tr><td>"
    "<table width=100&#037; border=0 bgcolor=#C0C0C0><tr><td>";
constexpr std::string_view kPanelClosing =
    "</FONT></CENTER></td></tr></table></td></tr></table></td></tr></table>";

constexpr std::string_view kBackButton = "<BR><BR><FORM><INPUT TYPE=BUTTON NAME=OK VALUE=OK "
                                         "onClick=\"history.back();return false;\"></FORM>";

} // namespace

std::string QuotedImageSource(std::string_view imageDir, std::string_view path) {
    std::string source = "\"";
    source += HtmlEscape(imageDir);
    source += path;
    source += '"';
    return source;
}

void WritePageBanner() {
    if (CurrentRun().Settings.hide_bar == kHideBar)
        return;
    WritePageText(kBannerStart);
    WritePageText(QuotedImageSource(CurrentRun().Settings.image_dir, kBannerLeftImage));
    WritePageText(kBannerMiddle);
    WritePageText(QuotedImageSource(CurrentRun().Settings.image_dir, kBannerRightImage));
    WritePageText(kBannerEnd);
}

void WriteStatusStrip() {
    WritePageText(kStatusStrip);
}

void WritePanelOpening() {
    WritePageText(kPanelOpening);
}

void WritePanelClosing() {
    WritePageText(kPanelClosing);
}

void WriteBackButton() {
    WritePageText(kBackButton);
}

} // namespace dbadmin
