// The fixed pieces of dbadmin's pages, captured from the page stream: golden
// texts of the frame, strips and pages, the success texts, the OK form, the
// banner switch and the escaping of every form value.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "pages/pages.h"
#include "request/cgi_request.h"
#include "request/request_settings.h"
#include "run_state.h"
#include "support/page_capture.h"

namespace dbadmin {
namespace {

const std::string kBanner = "<table width=100% border=0 cellpadding=0 cellspacing=0 "
                            "bgcolor=000000><tr><td><table width=100% border=0 cellpadding=1 "
                            "cellspacing=1><tr><td bgcolor=ADADCE width=200><img border=0 "
                            "src=\"IMG/Images/import_top_left.gif\"></td><td bgcolor=FFCE63 "
                            "width=*><img border=0 src=\"IMG/Images/import_top_right.gif\"></td>"
                            "</tr></table></td></tr></table><p>";

const std::string kStrip =
    "<table width=100% border=1 bgcolor=#000000 cellspacing=0 cellpadding=0><tr><td><table "
    "width=100% border=0 bgcolor=#C0C0C0 cellspacing=0 cellpadding=0><tr><td bgcolor=#C0C0C0 "
    "width=8>&nbsp;</td><td bgcolor=#C0C0C0 width=1%><font face=\"MS Sans Serif,Arial\" "
    "size=1>Mode</font></td><td bgcolor=#C0C0C0 width=10>&nbsp;</td><td bgcolor=#000000 "
    "width=8>&nbsp;</td><td bgcolor=#000000 width=25%><font face=\"Courier,Arial\" size=1 "
    "color=#00FF00>Database Administration</td><td bgcolor=#000000 width=8>&nbsp;</td><td "
    "bgcolor=#C0C0C0 width=8>&nbsp; </td><td bgcolor=#C0C0C0 width=1%><font face=\"MS Sans "
    "Serif,Arial\" size=1>Status</font></td><td bgcolor=#C0C0C0 width=10>&nbsp;</td><td "
    "bgcolor=#000000 width=8>&nbsp;</td><td bgcolor=#000000 width=75%><font "
    "face=\"Courier,Arial\" size=1 color=#00FF00>Ready</td><td bgcolor=#000000 "
    "width=8>&nbsp;</td></tr></table></td></tr></table>";

const std::string kPanelOpening =
    "<table width=100&#037; cellspacing=0 cellpadding=10 border=0 bgcolor=#C0C0C0><tr><td>"
    "<table width=100&#037; cellspacing=0 cellpadding=10 border=1 bgcolor=#C0C0C0><tr><td>"
    "<table width=100&#037; border=0 bgcolor=#C0C0C0><tr><td>";
const std::string kPanelClosing =
    "</FONT></CENTER></td></tr></table></td></tr></table></td></tr></table>";
const std::string kBackButton = "<BR><BR><FORM><INPUT TYPE=BUTTON NAME=OK VALUE=OK "
                                "onClick=\"history.back();return false;\"></FORM>";
const std::string kResultHeading = "<font face=arial size=2><b>Database Administration</b>"
                                   "</font><br><center><font face=arial size=2>";

// Captures the page stream for one test and gives back the page.
class PagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRun();
        CurrentRun().Settings.image_dir = "IMG";
    }
    void TearDown() override { ResetRun(); }
    // The page written since the last call.
    std::string Take() { return page_.Take(); }

  private:
    kvtest::PageCapture page_;
};

TEST_F(PagesTest, FrameHeaderFooterAndAboutBanner) {
    CgiRequest request("", nullptr, nullptr);
    request.WritePageHeader("T<i>", "#C0C0C0");
    EXPECT_EQ(Take(), "Content-type: text/html\n\n<HTML>\n<HEAD><TITLE>T<i></TITLE></HEAD>"
                      "<BODY BGCOLOR=#C0C0C0>\n");
    request.WritePageFooter();
    EXPECT_EQ(Take(), "</BODY></HTML>\n");
    request.WriteAboutBanner("Util", "4", "a dir/c.gif", "p\"x.gif");
    EXPECT_EQ(Take(), "<table width=100% cellspacing=5 cellpadding=10><tr><td width=1% "
                      "valign=top><img src = \"a dir/c.gif\" ><p><img src = \"p&quot;x.gif\" "
                      "></td><td width=99%><font face=arial size=+1><b>Dalvorn<font "
                      "size=-1><sup>&#174;</sup></font> Util <br>Version 4 <br></font></b>"
                      "</td></tr></table>\n");
}

TEST_F(PagesTest, StripsAndMessagePage) {
    WriteStatusStrip();
    EXPECT_EQ(Take(), kStrip);
    WritePageBanner();
    EXPECT_EQ(Take(), kBanner);

    WriteMessagePage("Title <b>", "Text &gt; <i>x</i>");
    EXPECT_EQ(Take(), kBanner + kStrip + kPanelOpening +
                          "<font face=arial size=3><b><center><FONT SIZE=3>Title <b></FONT>"
                          "</center></b></font><br><center><FONT SIZE=3><BR><CENTER><FONT>"
                          "Text &gt; <i>x</i>" +
                          kBackButton + kPanelClosing);
}

TEST_F(PagesTest, ErrorLineAndProgressImage) {
    WriteErrorLine("S0002 'x' <table> & \"y\"");
    EXPECT_EQ(Take(), "<BR><BR><P><FONT COLOR=#000000>S0002 &#39;x&#39; &lt;table&gt; &amp; "
                      "&quot;y&quot;");
    WriteProgressImage(false);
    EXPECT_EQ(Take(), "");
    CurrentRun().Settings.image_dir = "my dir";
    WriteProgressImage(true);
    EXPECT_EQ(Take(), "<img src=\"my dir/Images/statusbar.gif\">\n");
}

TEST_F(PagesTest, HideBarMustBeExactlyYes) {
    const struct {
        const char* hideBar;
        bool banner;
    } cases[] = {{"yes", false}, {"YES", true}, {"yes ", true}, {"", true}, {"no", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("hide_bar \"") + c.hideBar + "\"");
        CurrentRun().Settings.hide_bar = c.hideBar;
        const std::string expectedStart = (c.banner ? kBanner : "") + kStrip;
        WriteMessagePage("t", "x");
        EXPECT_EQ(Take().substr(0, expectedStart.size()), expectedStart);
        WriteResultPage();
        EXPECT_EQ(Take().substr(0, expectedStart.size()), expectedStart);
    }
}

TEST_F(PagesTest, ResultPageWithErrorFlagHasOnlyTheStrips) {
    CurrentRun().ErrorFlag = true;
    CurrentRun().Settings.importer_function = "import";
    CurrentRun().Settings.ok_msg = "done";
    WriteResultPage();
    EXPECT_EQ(Take(), kBanner + kStrip);
}

TEST_F(PagesTest, SuccessTextOfEachKeyword) {
    const struct {
        const char* keyword;
        const char* text;
    } cases[] = {
        {"create_schema", "Created the Korvane database schema successfully."},
        {"init_db", "Initialized the Korvane tables successfully."},
        {"populate_data", "Populated the Korvane tables with data successfully."},
        {"import", "Initialized and populated the Korvane tables successfully."},
        {"upgrade", "Upgraded the Korvane tables to the latest version successfully."},
        {"erase_database", "Deleted the Korvane tables successfully."},
        {"erase_datasets",
         "Deleted the datasets in the latest version of the Korvane database successfully."},
        {"execute_sql", "SQL statement executed successfully."},
        {"export", "Exported the Korvane tables successfully"},
        {"migrate_data", "Action completed."},
        {"Import", "Action completed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        CurrentRun().Settings.importer_function = c.keyword;
        WriteResultPage();
        EXPECT_EQ(Take(), kBanner + kStrip + kPanelOpening + kResultHeading + "<p>&nbsp;" + c.text +
                              kBackButton + kPanelClosing);
    }
}

TEST_F(PagesTest, GetVersionShowsTheAboutBannerUnlessOkMsgIsGiven) {
    CgiRequest request("", nullptr, nullptr);
    CurrentRun().Settings.importer_function = "get_version";
    CurrentRun().Settings.image_dir = "/kv img";
    WriteResultPage();
    const std::string about =
        "<table width=100% cellspacing=5 cellpadding=10><tr><td width=1% valign=top><img src = "
        "\"/kv img/Images/company.gif\" ><p><img src = \"/kv img/Images/product.gif\" ></td><td "
        "width=99%><font face=arial size=+1><b>Dalvorn<font size=-1><sup>&#174;</sup></font> "
        "Korvane Database Administration Utility <br>Version 4 <br></font></b></td></tr>"
        "</table>\n";
    const std::string page = Take();
    EXPECT_NE(page.find(kResultHeading + about + kBackButton + kPanelClosing), std::string::npos)
        << page;
    EXPECT_EQ(page.find("<p>&nbsp;"), std::string::npos);

    CurrentRun().Settings.ok_msg = "Version <4> & \"more\"";
    WriteResultPage();
    const std::string custom = Take();
    EXPECT_NE(
        custom.find(kResultHeading + "Version &lt;4&gt; &amp; &quot;more&quot;" + kBackButton),
        std::string::npos)
        << custom;
    EXPECT_EQ(custom.find("company.gif"), std::string::npos);
}

TEST_F(PagesTest, OkFormAndEscapedFormValues) {
    const struct {
        const char* name;
        std::string okHref, buttonLabel, wgName, okMsg;
        std::string expectedTail; // after the heading, up to the panel closing
    } cases[] = {
        {"no ok_href gives the back button", "", "Go", "wg", "",
         "<p>&nbsp;Action completed." + kBackButton},
        {"ok_href with the default button and an empty wg_name", "../a.asp", "", "", "",
         "<p>&nbsp;Action completed.<BR><BR><FORM ACTION=\"../a.asp\" METHOD=POST><INPUT "
         "TYPE=SUBMIT NAME=OK VALUE=OK><INPUT TYPE=HIDDEN NAME=\"wg_name\" VALUE=\"\"></FORM>"},
        {"every form value escaped", "x.asp?a=1&b=\"2\"", "Back <now>", "W\"G <1>",
         "Done <script>'",
         "Done &lt;script&gt;&#39;<BR><BR><FORM ACTION=\"x.asp?a=1&amp;b=&quot;2&quot;\" "
         "METHOD=POST><INPUT TYPE=SUBMIT NAME=OK VALUE=\"Back &lt;now&gt;\"><INPUT TYPE=HIDDEN "
         "NAME=\"wg_name\" VALUE=\"W&quot;G &lt;1&gt;\"></FORM>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentRun().Settings.importer_function = "migrate_data";
        CurrentRun().Settings.ok_href = c.okHref;
        CurrentRun().Settings.button_label = c.buttonLabel;
        CurrentRun().Settings.wg_name = c.wgName;
        CurrentRun().Settings.ok_msg = c.okMsg;
        WriteResultPage();
        EXPECT_EQ(Take(), kBanner + kStrip + kPanelOpening + kResultHeading + c.expectedTail +
                              kPanelClosing);
    }
}

TEST_F(PagesTest, ImageDirStaysInsideItsQuotedSource) {
    CurrentRun().Settings.image_dir = "a b\"><script>";
    WritePageBanner();
    const std::string page = Take();
    EXPECT_NE(page.find("src=\"a b&quot;&gt;&lt;script&gt;/Images/import_top_left.gif\">"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("src=\"a b&quot;&gt;&lt;script&gt;/Images/import_top_right.gif\">"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<script>"), std::string::npos);
}

TEST(HtmlEscapeTest, EscapesTheFiveCharacters) {
    EXPECT_EQ(HtmlEscape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    EXPECT_EQ(HtmlEscape(""), "");
    EXPECT_EQ(HtmlEscape("&amp;"), "&amp;amp;");
}

} // namespace
} // namespace dbadmin
