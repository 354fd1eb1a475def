// The dispatcher, run as the web server runs it. The real dbadmin shows the
// paths that need no database (unrecognised keywords, get_version, the UTF-8
// export refusal, the debug log); a copy of dbadmin with recording operation
// steps shows, for every keyword, which steps run with which arguments and
// in which order, and how refusals and failures end the run.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "support/cgi_run.h"
#include <kvtest/temp_dir.h>

namespace {

using kvtest::FormFields;

const std::string kHeader = "Content-type: text/html\n\n<HTML>\n<HEAD><TITLE>Korvane "
                            "Administrator</TITLE></HEAD><BODY BGCOLOR=#C0C0C0>\n";
const std::string kFooter = "</BODY></HTML>\n";
const std::string kResultHeading = "<b>Database Administration</b>";
const std::string kBannerImage = "/Images/import_top_left.gif";
const std::string kUnrecognisedText =
    "Form field data not submitted. You may be using IE 5.0 or greater and you browsed to this "
    "page from a part of the web site that requires Windows Integrated Authentication (such as "
    "the Redazaviv Iruduvodar Uzoduv). Even though you clicked a button to perform an operation, "
    "IE has not submitted the information to Korvane. We are investigating a fix for this IE "
    "limitation. For now, you can work around this issue by clicking the Back button in this "
    "browser window, selecting and copying the URL (highlight, right-click, Copy), starting a "
    "new browser executable by selecting Start-&gt;Programs-&gt;Internet Explorer (using "
    "File-&gt;New-&gt;Window will not work), and then pasting the URL into the Address bar of "
    "the new browser window (URL should look like "
    "http://YourWebServerName/YourWorkgroupName/Admin/korvimport.asp ). If this does not work, "
    "you may need to exit all browser windows, then start Internet Explorer and paste the URL "
    "into the new window.";

size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The header first, the footer exactly once and last.
void ExpectFrame(const std::string& page) {
    EXPECT_EQ(page.substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(Count(page, kFooter), 1u);
    ASSERT_GE(page.size(), kFooter.size());
    EXPECT_EQ(page.substr(page.size() - kFooter.size()), kFooter);
    EXPECT_EQ(Count(page, "Content-type:"), 1u);
}

// A fresh working directory and machine store for every run.
class DispatcherTest : public ::testing::Test {
  protected:
    kvtest::CgiResult Run(const FormFields& fields, const std::string& program = "",
                          const std::string& probeOps = "", const std::string& method = "GET") {
        kvtest::CgiRequest request;
        request.method = method;
        request.fields = fields;
        request.program = program;
        request.workingDir = work_.Path();
        request.env["KVWIN_MACHINE"] = machine_.Path();
        request.env["ODBCSYSINI"] = machine_.Path();
        request.env["ODBCINI"] = machine_ / "odbc.ini";
        request.env["KVWIN_CLOCK"] = "1062774429"; // 15:07:09 UTC on 5 September 2003
        request.env["TZ"] = "UTC";
        if (!probeOps.empty())
            request.env["KV_PROBE_OPS"] = probeOps;
        return kvtest::RunDbadmin(request);
    }

    kvtest::TempDir work_{"kv-dispatch-work"};
    kvtest::TempDir machine_{"kv-dispatch-machine"};
};

TEST_F(DispatcherTest, UnrecognisedKeywordPageHasNoBanner) {
    const struct {
        const char* name;
        FormFields fields;
    } cases[] = {
        {"missing keyword", {{"datasource", "wg"}}},
        {"empty keyword", {{"importer_function", ""}}},
        {"keyword in another case", {{"importer_function", "Export"}}},
        {"keyword with a blank", {{"importer_function", "get_version "}}},
        {"encoded field name", {{"importer%5Ffunction", "get_version"}}},
        {"banner asked for", {{"importer_function", "nope"}, {"hide_bar", "no"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const kvtest::CgiResult result = Run(c.fields);
        EXPECT_EQ(result.exitStatus, 255) << result.errors;
        ExpectFrame(result.output);
        EXPECT_EQ(Count(result.output, "<FONT SIZE=3>Korvane Database Administration</FONT>"), 1u);
        EXPECT_EQ(Count(result.output, kUnrecognisedText), 1u);
        EXPECT_EQ(result.output.find(kBannerImage), std::string::npos);
        EXPECT_EQ(result.output.find(kResultHeading), std::string::npos);
    }
}

TEST_F(DispatcherTest, NoInputAtAllIsUnrecognised) {
    const kvtest::CgiResult result = Run({}, "", "", "POST");
    EXPECT_EQ(result.exitStatus, 255);
    ExpectFrame(result.output);
    EXPECT_NE(result.output.find(kUnrecognisedText), std::string::npos);
}

TEST_F(DispatcherTest, GetVersionSucceedsByGetAndByPost) {
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        const kvtest::CgiResult result =
            Run({{"importer_function", "get_version"}, {"image_dir", "/kv"}}, "", "", method);
        EXPECT_EQ(result.exitStatus, 1) << result.errors;
        ExpectFrame(result.output);
        EXPECT_NE(result.output.find("Korvane Database Administration Utility <br>Version 4 "),
                  std::string::npos);
        EXPECT_NE(result.output.find("src=\"/kv/Images/import_top_left.gif\""), std::string::npos);
        EXPECT_NE(result.output.find("<img src = \"/kv/Images/company.gif\" >"), std::string::npos);
    }
}

TEST_F(DispatcherTest, ExportOfUtf8WorkgroupIsRefused) {
    for (const char* charset : {"UTF-8", "utf-8", "Utf-8"}) {
        SCOPED_TRACE(charset);
        const kvtest::CgiResult result =
            Run({{"importer_function", "export"}, {"charset", charset}, {"wg_path", work_ / "wg"}});
        EXPECT_EQ(result.exitStatus, 255);
        ExpectFrame(result.output);
        EXPECT_NE(result.output.find("The Export Tables function is not supported for "
                                     "multinational workgroups (charset is UTF-8). Please use the "
                                     "export tool that comes with your DBMS."),
                  std::string::npos);
        EXPECT_EQ(result.output.find(kResultHeading), std::string::npos);
        EXPECT_FALSE(kvtest::FileExists(work_ / "wg"));
    }
}

// Log entries: the stamp of the fixed clock, the text with its own newline,
// and the newline of the entry; the log file is written in text mode.
std::string LogEntry(const std::string& text) {
    return "03:07:09 PM 09/05/2003=>" + text + "\r\n\r\n";
}

TEST_F(DispatcherTest, DebugLogHoldsTwoEntriesOfASuccessfulRun) {
    kvtest::WriteFile(work_ / "tndebug.txt", "");
    kvtest::WriteFile(work_ / "tn_import_log.txt", "old entries\n");
    const kvtest::CgiResult success = Run({{"importer_function", "get_version"}});
    EXPECT_EQ(success.exitStatus, 1);
    EXPECT_EQ(kvtest::ReadFile(work_ / "tn_import_log.txt"),
              LogEntry("Importer started") + LogEntry("Importer done"));

    const kvtest::CgiResult failure = Run({{"importer_function", "Export"}});
    EXPECT_EQ(failure.exitStatus, 255);
    EXPECT_EQ(kvtest::ReadFile(work_ / "tn_import_log.txt"), LogEntry("Importer started"));
}

TEST_F(DispatcherTest, DebugLogIsUntouchedWithoutTheMarker) {
    const kvtest::CgiResult fresh = Run({{"importer_function", "get_version"}});
    EXPECT_EQ(fresh.exitStatus, 1);
    EXPECT_FALSE(kvtest::FileExists(work_ / "tn_import_log.txt"));

    kvtest::WriteFile(work_ / "tn_import_log.txt", "kept\n");
    Run({{"importer_function", "get_version"}});
    EXPECT_EQ(kvtest::ReadFile(work_ / "tn_import_log.txt"), "kept\n");
}

TEST_F(DispatcherTest, UnwritableLogChangesNothing) {
    kvtest::WriteFile(work_ / "tndebug.txt", "");
    kvtest::WriteFile(work_ / "tn_import_log.txt/blocked", ""); // a folder in its place
    const kvtest::CgiResult result = Run({{"importer_function", "get_version"}});
    EXPECT_EQ(result.exitStatus, 1) << result.errors;
    ExpectFrame(result.output);
    EXPECT_NE(result.output.find("Version 4"), std::string::npos);
}

// The copy of dbadmin whose operation steps record their calls.
std::string Calls(const std::string& page) {
    static const std::regex call("<!--call ([^>]*)-->");
    std::string calls;
    for (std::sregex_iterator it(page.begin(), page.end(), call), end; it != end; ++it)
        calls += (calls.empty() ? "" : " ") + (*it)[1].str();
    return calls;
}

struct ProbeCase {
    const char* name;
    FormFields fields;
    const char* probeOps;
    const char* calls;
    int exitStatus;
    const char* text; // on the page; a success run shows it on the result page
};

TEST_F(DispatcherTest, EachKeywordRunsItsStepsAndPostStep) {
    const char* created = "Created the Korvane database schema successfully.";
    const char* alreadyInit = "Database has already been initialized.";
    const char* noDatabase = "Database is not upgraded because database does not exist.";
    const char* upgradeError = "An error occurred during the Upgrade operation.";
    const char* noData = "Data is not deleted because data does not exist.";
    const ProbeCase cases[] = {
        {"create_schema",
         {{"importer_function", "create_schema"}},
         "",
         "IsDatabaseInitialized() BuildTables(010000) UpdateDatabaseType() UpdateShopState()",
         1,
         created},
        {"create_schema on an initialised database",
         {{"importer_function", "create_schema"}},
         "initialized",
         "IsDatabaseInitialized()",
         255,
         alreadyInit},
        {"create_schema for Vendry_Info with overwrite",
         {{"importer_function", "create_schema"},
          {"datasource", "Vendry_Info"},
          {"importer_overwrite", "Yes"}},
         "",
         "IsDatabaseInitialized() BuildTables(110010) UpdateDatabaseType() UpdateShopState()",
         1,
         created},
        {"datasource compared case-sensitive",
         {{"importer_function", "create_schema"}, {"datasource", "vendry_info"}},
         "",
         "IsDatabaseInitialized() BuildTables(010000) UpdateDatabaseType() UpdateShopState()",
         1,
         created},
        {"init_db",
         {{"importer_function", "init_db"}},
         "",
         "IsDatabaseInitialized() BuildTables(010001) UpdateDatabaseType() UpdateShopState()",
         1,
         "Initialized the Korvane tables successfully."},
        {"init_db on an initialised database",
         {{"importer_function", "init_db"}},
         "initialized",
         "IsDatabaseInitialized()",
         255,
         alreadyInit},
        {"populate_data",
         {{"importer_function", "populate_data"}},
         "",
         "UpdateShopState()",
         1,
         "Populated the Korvane tables with data successfully."},
        {"import on a new database",
         {{"importer_function", "import"}},
         "",
         "IsDatabaseInitialized() BuildTables(011000) UpdateDatabaseType() UpdateShopState()",
         1,
         "Initialized and populated the Korvane tables successfully."},
        {"import on an initialised database",
         {{"importer_function", "import"}, {"importer_overwrite", "Yes"}},
         "initialized",
         "IsDatabaseInitialized() BuildTables(001010) UpdateDatabaseType() UpdateShopState()",
         1,
         "Initialized and populated the Korvane tables successfully."},
        {"failing BuildTables still updates the type",
         {{"importer_function", "import"}},
         "fail=BuildTables",
         "IsDatabaseInitialized() BuildTables(011000) UpdateDatabaseType()",
         255,
         "BuildTables failed"},
        {"export",
         {{"importer_function", "export"}, {"charset", "windows-1252"}},
         "",
         "ExportTables() UpdateShopState()",
         1,
         "Exported the Korvane tables successfully"},
        {"failing export",
         {{"importer_function", "export"}},
         "fail=ExportTables",
         "ExportTables()",
         255,
         "ExportTables failed"},
        {"UTF-8 export refused before any step",
         {{"importer_function", "export"}, {"charset", "utf-8"}},
         "",
         "",
         255,
         "(charset is UTF-8)"},
        {"upgrade",
         {{"importer_function", "upgrade"}},
         "",
         "BuildTables(000100) UpdateDatabaseType() CheckShopState(Populating) "
         "CheckShopState(Initialized) RunUpgradeScripts() UpdateShopState()",
         1,
         "Upgraded the Korvane tables to the latest version successfully."},
        {"upgrade of an initialised but not populated store",
         {{"importer_function", "upgrade"}},
         "no=Populating",
         "BuildTables(000100) UpdateDatabaseType() CheckShopState(Populating) "
         "CheckShopState(Initialized) RunUpgradeScripts() UpdateShopState()",
         1,
         "Upgraded the Korvane tables to the latest version successfully."},
        {"upgrade without a store state",
         {{"importer_function", "upgrade"}},
         "no=Populating,no=Initialized",
         "BuildTables(000100) UpdateDatabaseType() CheckShopState(Populating) "
         "CheckShopState(Initialized)",
         255,
         noDatabase},
        {"upgrade of an unusable store",
         {{"importer_function", "upgrade"}},
         "unusable",
         "BuildTables(000100) UpdateDatabaseType() CheckShopState(Populating) "
         "CheckShopState(Initialized)",
         255,
         noDatabase},
        {"failing upgrade scripts",
         {{"importer_function", "upgrade"}},
         "upgrade=-1",
         "BuildTables(000100) UpdateDatabaseType() CheckShopState(Populating) "
         "CheckShopState(Initialized) RunUpgradeScripts()",
         255,
         upgradeError},
        {"upgrade after a failing BuildTables",
         {{"importer_function", "upgrade"}},
         "fail=BuildTables",
         "BuildTables(000100) UpdateDatabaseType()",
         255,
         "BuildTables failed"},
        {"erase_database",
         {{"importer_function", "erase_database"}},
         "",
         "DropTables() UpdateShopState()",
         1,
         "Deleted the Korvane tables successfully."},
        {"failing erase_database",
         {{"importer_function", "erase_database"}},
         "fail=DropTables",
         "DropTables()",
         255,
         "DropTables failed"},
        {"erase_datasets",
         {{"importer_function", "erase_datasets"}},
         "",
         "CheckShopState(Populating) DeleteTableData() UpdateShopState()",
         1,
         "Deleted the datasets in the latest version of the Korvane database successfully."},
        {"erase_datasets without data",
         {{"importer_function", "erase_datasets"}},
         "no=Populating",
         "CheckShopState(Populating)",
         255,
         noData},
        {"erase_datasets of an unusable store",
         {{"importer_function", "erase_datasets"}},
         "unusable",
         "CheckShopState(Populating)",
         255,
         noData},
        {"failing erase_datasets",
         {{"importer_function", "erase_datasets"}},
         "fail=DeleteTableData",
         "CheckShopState(Populating) DeleteTableData()",
         255,
         "DeleteTableData failed"},
        {"execute_sql",
         {{"importer_function", "execute_sql"}},
         "",
         "ExecuteSqlStatement() UpdateShopState()",
         1,
         "SQL statement executed successfully."},
        {"failing execute_sql",
         {{"importer_function", "execute_sql"}},
         "fail=ExecuteSqlStatement",
         "ExecuteSqlStatement()",
         255,
         "ExecuteSqlStatement failed"},
        {"get_version",
         {{"importer_function", "get_version"}},
         "",
         "UpdateShopState()",
         1,
         "<br>Version 4 <br>"},
        {"migrate_data",
         {{"importer_function", "migrate_data"}, {"kv_version", "4.5"}},
         "",
         "WriteDbmsSettings(4.5) UpdateShopState()",
         1,
         "<p>&nbsp;Action completed."},
        {"unrecognised keyword runs no step",
         {{"importer_function", "Import"}},
         "",
         "",
         255,
         "Form field data not submitted."},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kvtest::CgiResult result = Run(c.fields, KV_DISPATCH_PROBE_EXE, c.probeOps);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.errors;
        ExpectFrame(result.output);
        EXPECT_EQ(Calls(result.output), c.calls);
        const size_t text = result.output.find(c.text);
        EXPECT_NE(text, std::string::npos) << result.output;
        const size_t heading = result.output.find(kResultHeading);
        if (c.exitStatus == 1) {
            // The result page follows the store-state update.
            EXPECT_LT(result.output.rfind("<!--call "), heading);
            EXPECT_LT(heading, text);
        } else {
            EXPECT_EQ(heading, std::string::npos);
        }
    }
}

TEST_F(DispatcherTest, OverwriteOnlyForExactlyYes) {
    const struct {
        const char* name;
        FormFields overwrite;
        const char* buildTables;
    } cases[] = {
        {"Yes", {{"importer_overwrite", "Yes"}}, "BuildTables(010010)"},
        {"yes", {{"importer_overwrite", "yes"}}, "BuildTables(010000)"},
        {"YES", {{"importer_overwrite", "YES"}}, "BuildTables(010000)"},
        {"Yes with a blank", {{"importer_overwrite", "Yes "}}, "BuildTables(010000)"},
        {"missing", {}, "BuildTables(010000)"},
        {"first field counts",
         {{"importer_overwrite", "No"}, {"importer_overwrite", "Yes"}},
         "BuildTables(010000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormFields fields = {{"importer_function", "create_schema"}};
        fields.insert(fields.end(), c.overwrite.begin(), c.overwrite.end());
        const kvtest::CgiResult result = Run(fields, KV_DISPATCH_PROBE_EXE);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_NE(Calls(result.output).find(c.buildTables), std::string::npos)
            << Calls(result.output);
    }
}

} // namespace
