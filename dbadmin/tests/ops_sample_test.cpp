// The sample workgroup of examples/ through the real dbadmin program on
// SQLite, with the definition files the demo uses and their Oracle Lite
// twins: init_db, import and export keep every time of day that the data
// files hold, so the demo's export holds what it imported.
#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ops_test_util.h"

namespace kvtest {
namespace {

// How often each date with a time of day occurs in the files of a folder.
std::map<std::string, int> TimesIn(const std::string& folder) {
    static const std::regex timestamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
    std::map<std::string, int> times;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = ReadFile(entry.path().string());
        for (auto match = std::sregex_iterator(text.begin(), text.end(), timestamp);
             match != std::sregex_iterator(); ++match)
            ++times[match->str()];
    }
    return times;
}

TEST(SampleWorkgroup, TimesOfDaySurviveTheExportOnSqlite) {
    for (const char* db : {"oracle", "oraclelite"}) {
        SCOPED_TRACE(db);
        OdbcConfig config;
        const std::string dsn = config.AddSqliteSource(std::string("kvsample_") + db);
        TempDir wg("kv-sample-wg");
        TempDir machine("kv-sample-machine");
        TempDir work("kv-sample-work");
        std::filesystem::copy(std::string(KV_SOURCE_DIR) + "/examples/workgroup", wg.Path(),
                              std::filesystem::copy_options::recursive);
        const std::map<std::string, int> loaded = TimesIn(wg / "InitData");
        std::map<std::string, int> imported = TimesIn(wg / "Data");
        ASSERT_FALSE(imported.empty());
        for (const auto& [time, count] : loaded)
            imported[time] += count;

        for (const char* operation : {"init_db", "import", "export"}) {
            SCOPED_TRACE(operation);
            const CgiRequest request = DbadminRequest({{"importer_function", operation},
                                                       {"datasource", dsn},
                                                       {"db", db},
                                                       {"kv_version", "5.0"},
                                                       {"charset", "windows-1252"},
                                                       {"wg_path", wg.Path() + "/"},
                                                       {"db_def_path", wg / "tables.csv"},
                                                       {"hide_bar", "yes"}},
                                                      work.Path(), machine.Path(), config);
            const CgiResult result = RunDbadmin(request);
            ASSERT_EQ(result.exitStatus, 1) << result.output;
        }
        EXPECT_EQ(TimesIn(wg / "Export"), imported);
    }
}

} // namespace
} // namespace kvtest
