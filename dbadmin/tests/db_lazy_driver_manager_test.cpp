// dbadmin loads the ODBC driver manager only on its first ODBC call: the
// loader's own record of the files it loads (LD_DEBUG=files) names libodbc
// and libltdl for a run that reads the database, and neither for a run that
// needs none; a run whose driver manager cannot be found fails as one whose
// ODBC environment cannot be allocated.
#include <string>

#include <gtest/gtest.h>

#include <kvtest/temp_dir.h>

#include "support/dbadmin_request.h"
#include "support/odbc_setup.h"

namespace kvtest {
namespace {

bool Loaded(const std::string& loaderRecord, const std::string& library) {
    return loaderRecord.find("file=" + library) != std::string::npos;
}

TEST(LazyDriverManager, LoadedOnlyByARunThatUsesTheDatabase) {
    OdbcConfig config;
    const std::string dsn = config.AddSqliteSource("kvtest_lazy");
    TempDir machine("kv-lazy-machine");
    TempDir work("kv-lazy-work");
    const struct {
        const char* name;
        FormFields fields;
        bool usesDatabase;
        int exitStatus;
    } cases[] = {
        {"get_version", {{"importer_function", "get_version"}}, false, 1},
        {"unrecognised keyword", {{"importer_function", "no_such_step"}}, false, 255},
        {"execute_sql",
         {{"importer_function", "execute_sql"},
          {"datasource", "DSN=" + dsn},
          {"sql_stmt", "CREATE TABLE T (K INTEGER)"}},
         true,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CgiRequest request = DbadminRequest(c.fields, work.Path(), machine.Path(), config);
        request.env["LD_DEBUG"] = "files";
        const CgiResult result = RunDbadmin(request);
        EXPECT_EQ(Loaded(result.errors, "libodbc.so.2"), c.usesDatabase) << result.errors;
        // The sanitized dbadmin holds libodbcinst, which brings libltdl along.
        if (c.usesDatabase || !KV_DBADMIN_HOLDS_ODBCINST)
            EXPECT_EQ(Loaded(result.errors, "libltdl.so.7"), c.usesDatabase) << result.errors;
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output;
        EXPECT_NE(result.output.find("</BODY></HTML>"), std::string::npos) << result.output;
    }
    EXPECT_TRUE(RunSql(OdbcConfig::ConnectionString(dsn), "SELECT * FROM T").ok);
}

TEST(LazyDriverManager, MissingDriverManagerFailsAsAnEnvironmentError) {
    OdbcConfig config;
    const std::string dsn = config.AddSqliteSource("kvtest_lazy_missing");
    TempDir machine("kv-lazy-machine");
    TempDir work("kv-lazy-work");
    TempDir emptyLibraries("kv-lazy-lib");
    CgiRequest request = DbadminRequest({{"importer_function", "execute_sql"},
                                         {"datasource", "DSN=" + dsn},
                                         {"sql_stmt", "CREATE TABLE T (K INTEGER)"}},
                                        work.Path(), machine.Path(), config);
    // The loader finds libodbc by its cache of the system folders; a library
    // of that name first on the search path that is no library stops it.
    WriteFile(emptyLibraries / "libodbc.so.2", "not a library\n");
    request.env["LD_LIBRARY_PATH"] = emptyLibraries.Path();
    const CgiResult result = RunDbadmin(request);
    EXPECT_EQ(result.exitStatus, 255) << result.output;
    EXPECT_NE(result.output.find("ODBC Environ Alloc Error"), std::string::npos) << result.output;
    EXPECT_FALSE(RunSql(OdbcConfig::ConnectionString(dsn), "SELECT * FROM T").ok);
}

} // namespace
} // namespace kvtest
