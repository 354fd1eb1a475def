// The spine of one dbadmin run: the request is read, the debug log set up and
// the page header written; the operation named by importer_function runs its
// steps and then its post step; the run ends with the success end (log line,
// store state, result page, footer, 1) or the failure end (footer, -1).
#include "dispatcher.h"

#include <string>
#include <string_view>

#include "log/import_log.h"
#include "ops/operations.h"
#include "ops/store_registry.h"
#include "pages/pages.h"
#include "request/cgi_request.h"
#include "request/request_settings.h"
#include "run_state.h"
#include <kvwin/ascii.h>

namespace dbadmin {
namespace {

constexpr int kSuccess = 1;
constexpr int kFailure = -1;

constexpr const char* kStartedEntry = "Importer started\n";
constexpr const char* kDoneEntry = "Importer done\n";
constexpr std::string_view kOverwriteYes = "Yes";
constexpr std::string_view kUtf8Charset = "UTF-8";

constexpr const char* kHeaderTitle = "Korvane Administrator";
constexpr const char* kHeaderColour = "#C0C0C0";

constexpr const char* kDatabaseAdministratorTitle = "Korvane Database Administrator";
constexpr const char* kAlreadyInitializedText = "Database has already been initialized.";
constexpr const char* kDatabaseAdministrationTitle = "Korvane Database Administration";
constexpr const char* kExportUtf8Text =
    "The Export Tables function is not supported for multinational workgroups (charset is "
    "UTF-8). Please use the export tool that comes with your DBMS.";
constexpr const char* kUpgradeFailedTitle = "Database Upgrade Unsuccessful";
constexpr const char* kUpgradeNoDatabaseText =
    "Database is not upgraded because database does not exist.";
constexpr const char* kUpgradeErrorText = "An error occurred during the Upgrade operation.";
constexpr const char* kDeletionFailedTitle = "Datasets Deletion Unsuccessful";
constexpr const char* kNoDataText = "Data is not deleted because data does not exist.";
constexpr const char* kPopulatingState = "Populating";
constexpr const char* kInitializedState = "Initialized";
constexpr const char* kHideBarYes = "yes";

// The example address shows where the administration page lives; the host
// is a placeholder the administrator replaces with the web server's name.
constexpr const char* kUnrecognisedText =
    "Form field data not submitted. You may be using IE 5.0 or greater and you browsed to this "
    "page from a part of the web site that requires Windows Integrated Authentication (such as "
    "the Redazaviv Iruduvodar Uzoduv). Even though you clicked a button to perform an operation, "
    "IE has not submitted the information to Korvane. We are investigating a fix for this IE "
    "limitation. For now, you can work around this issue by clicking the Back button in this "
    "browser window, selecting and copying the URL (highlight, right-click, Copy), starting a "
    "new browser executable by selecting Start-&gt;Programs-&gt;Internet Explorer (using "
    "File-&gt;New-&gt;Window will not work), and then pasting the URL into the Address bar of "
    "the new browser window (URL should look like "
    "http://YourWebServerName/YourWorkgroupName/Admin/korvimport.asp"
    " ). If this does not work, you may need to exit all browser windows, then start Internet "
    "Explorer and paste the URL into the new window.";

enum class Operation {
    CreateSchema,
    InitDb,
    PopulateData,
    Import,
    Export,
    Upgrade,
    EraseDatasets,
    EraseDatabase,
    ExecuteSql,
    GetVersion,
    MigrateData,
};

struct Keyword {
    std::string_view text;
    Operation operation;
};

// Compared whole and case-sensitive, in this order.
constexpr Keyword kKeywords[] = {
    {"create_schema", Operation::CreateSchema},
    {"init_db", Operation::InitDb},
    {"populate_data", Operation::PopulateData},
    {"import", Operation::Import},
    {"export", Operation::Export},
    {"upgrade", Operation::Upgrade},
    {"erase_datasets", Operation::EraseDatasets},
    {"erase_database", Operation::EraseDatabase},
    {"execute_sql", Operation::ExecuteSql},
    {"get_version", Operation::GetVersion},
    {"migrate_data", Operation::MigrateData},
};

const Keyword* FindKeyword(std::string_view text) {
    for (const Keyword& keyword : kKeywords) {
        if (keyword.text == text)
            return &keyword;
    }
    return nullptr;
}

class Dispatcher {
  public:
    explicit Dispatcher(const CgiRequest& request) : request_(request) {}

    int Dispatch() {
        const Keyword* keyword = FindKeyword(CurrentRun().Settings.importer_function);
        if (!keyword)
            return UnrecognisedKeyword();
        RunSteps(keyword->operation);
        if (CurrentRun().ErrorFlag)
            return FailureEnd();
        if (!RunPostStep(keyword->operation))
            return FailureEnd();
        return SuccessEnd();
    }

  private:
    bool Overwrite() const { return request_.GetField("importer_overwrite") == kOverwriteYes; }

    // A refusal of the dispatcher itself: its page and the failure flag.
    bool Refuse(const char* title, const char* text) {
        WriteMessagePage(title, text);
        CurrentRun().ErrorFlag = true;
        return false;
    }

    void BuildAndRecordType(SchemaOptions options) {
        options.isVendry = CurrentRun().IsVendryRequest;
        BuildTables(options);
        // The DatabaseType update follows BuildTables whatever it did.
        UpdateDatabaseType();
    }

    void CreateTables(bool initData) {
        const bool overwrite = Overwrite();
        if (IsDatabaseInitialized()) {
            Refuse(kDatabaseAdministratorTitle, kAlreadyInitializedText);
            return;
        }
        BuildAndRecordType({.create = true, .overwrite = overwrite, .initData = initData});
    }

    void RunSteps(Operation operation) {
        switch (operation) {
        case Operation::CreateSchema:
            CreateTables(false);
            return;
        case Operation::InitDb:
            CreateTables(true);
            return;
        case Operation::Import: {
            const bool overwrite = Overwrite();
            const bool create = !IsDatabaseInitialized();
            BuildAndRecordType({.create = create, .populate = true, .overwrite = overwrite});
            return;
        }
        case Operation::Upgrade:
            BuildAndRecordType({.upgrade = true, .overwrite = Overwrite()});
            return;
        case Operation::MigrateData:
            WriteDbmsSettings(CurrentRun().Settings.kv_version);
            return;
        default:
            return;
        }
    }

    // false when the post step ended the run as a failure.
    bool RunPostStep(Operation operation) {
        switch (operation) {
        case Operation::Export:
            return PostExport();
        case Operation::Upgrade:
            return PostUpgrade();
        case Operation::EraseDatabase:
            DropTables();
            return !CurrentRun().ErrorFlag;
        case Operation::EraseDatasets:
            return PostEraseDatasets();
        case Operation::ExecuteSql:
            ExecuteSqlStatement();
            return !CurrentRun().ErrorFlag;
        default:
            return true;
        }
    }

    bool PostExport() {
        if (kvwin::EqualsIgnoringAsciiCase(CurrentRun().Settings.charset, kUtf8Charset))
            return Refuse(kDatabaseAdministrationTitle, kExportUtf8Text);
        ExportTables();
        return !CurrentRun().ErrorFlag;
    }

    bool PostUpgrade() {
        bool unusable = false;
        const bool populating = CheckShopState(kPopulatingState, unusable);
        const bool initialized = CheckShopState(kInitializedState, unusable);
        if (unusable || (!populating && !initialized))
            return Refuse(kUpgradeFailedTitle, kUpgradeNoDatabaseText);
        if (RunUpgradeScripts() == -1)
            return Refuse(kUpgradeFailedTitle, kUpgradeErrorText);
        return true;
    }

    bool PostEraseDatasets() {
        bool unusable = false;
        const bool populating = CheckShopState(kPopulatingState, unusable);
        if (unusable || !populating)
            return Refuse(kDeletionFailedTitle, kNoDataText);
        DeleteTableData();
        return !CurrentRun().ErrorFlag;
    }

    int SuccessEnd() {
        LogMessage(kDoneEntry);
        UpdateShopState();
        WriteResultPage();
        request_.WritePageFooter();
        return kSuccess;
    }

    int FailureEnd() {
        request_.WritePageFooter();
        return kFailure;
    }

    int UnrecognisedKeyword() {
        // The page of an unrecognised keyword carries no banner strip.
        CurrentRun().Settings.hide_bar = kHideBarYes;
        WriteMessagePage(kDatabaseAdministrationTitle, kUnrecognisedText);
        request_.WritePageFooter();
        return kFailure;
    }

    const CgiRequest& request_;
};

} // namespace

int RunRequest() {
    // The request lives as long as the process: CurrentRequest points at it.
    static CgiRequest request;
    ReadFormFields();
    InitImportLog();
    LogMessage(kStartedEntry);
    CurrentRun().IsVendryRequest = CurrentRun().Settings.datasource == kStoreRegistryName;
    request.WritePageHeader(kHeaderTitle, kHeaderColour);
    return Dispatcher(request).Dispatch();
}

} // namespace dbadmin
