// The frame of the page, written through the run's request: the CGI header
// with the start of the document, the end of the document, and the about
// banner of get_version.
#include "pages/page_parts.h"
#include "pages/pages.h"
#include "request/cgi_request.h"

namespace dbadmin {
namespace {

constexpr std::string_view kCgiHeader = "Content-type: text/html\n\n";
constexpr std::string_view kDocumentStart = "<HTML>\n<HEAD><TITLE>";
constexpr std::string_view kBodyStart = "</TITLE></HEAD><BODY BGCOLOR=";
constexpr std::string_view kDocumentEnd = "</BODY></HTML>\n";

constexpr std::string_view kAboutImages = "<table width=100% cellspacing=5 cellpadding=10><tr>"
                                          "<td width=1% valign=top><img src = ";
constexpr std::string_view kAboutBetweenImages = " ><p><img src = ";
constexpr std::string_view kAboutName =
    " ></td><td width=99%><font face=arial size=+1><b>Dalvorn<font size=-1><sup>&#174;</sup>"
    "</font> ";
constexpr std::string_view kAboutVersion = " <br>Version ";
constexpr std::string_view kAboutEnd = " <br></font></b></td></tr></table>\n";

std::string Quoted(std::string_view value) {
    return "\"" + HtmlEscape(value) + "\"";
}

} // namespace

void CgiRequest::WritePageHeader(const std::string& title, const std::string& colour) const {
    WritePageText(kCgiHeader);
    WritePageText(kDocumentStart);
    WritePageText(title);
    WritePageText(kBodyStart);
    WritePageText(colour);
    WritePageText(">\n");
    FlushPage();
}

void CgiRequest::WritePageFooter() const {
    WritePageText(kDocumentEnd);
    FlushPage();
}

void CgiRequest::WriteAboutBanner(const std::string& utilityName, const std::string& version,
                                  const std::string& companyImage,
                                  const std::string& productImage) const {
    std::string banner(kAboutImages);
    banner += Quoted(companyImage);
    banner += kAboutBetweenImages;
    banner += Quoted(productImage);
    banner += kAboutName;
    banner += utilityName;
    banner += kAboutVersion;
    banner += version;
    banner += kAboutEnd;
    WritePageText(banner);
    FlushPage();
}

} // namespace dbadmin
