// Export benchmark: dbadmin, run as the web server runs it with the export
// keyword, writes a generated SQLite table (a key, a text, a number and a
// date column) to its CSV file; the baseline is `sqlite3 -csv` writing the
// same table in the same run. Prints the best of a few runs of each, their
// ratio, and dbadmin's peak memory for a small and a large table, which must
// stay the same whatever the number of rows. (The SQLite ODBC driver keeps
// a query's whole result in memory under the dynamic cursor that dbadmin's
// statements ask for, about 190 bytes a row here; dbadmin's own memory does
// not grow.)
//
// usage: kv_bench_export --dbadmin PATH [--rows N] [--small N] [--runs N]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "bench_support.h"
#include <kvtest/temp_dir.h>

namespace {

namespace fs = std::filesystem;
using kvbench::RunChild;
using kvbench::RunResult;
using kvtest::FindFile;
using kvtest::ReadFile;
using kvtest::WriteFile;

long CountLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    long lines = 0;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            lines += buffer[i] == '\n';
    }
    return lines;
}

// A table of rows rows; every tenth text holds a comma, so quoting is part
// of the work.
bool CreateTable(const fs::path& database, long rows) {
    fs::remove(database);
    sqlite3* db = nullptr;
    if (sqlite3_open(database.c_str(), &db) != SQLITE_OK)
        return false;
    bool ok = sqlite3_exec(db,
                           "CREATE TABLE Bench (ID INT PRIMARY KEY, Name VARCHAR(100), "
                           "Amount FLOAT, Created DATE); BEGIN",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Bench VALUES (?, ?, ?, ?)", -1, &insert,
                                  nullptr) == SQLITE_OK;
    for (long i = 1; ok && i <= rows; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, i % 10 ? "Issue %ld of the tracker" : "Issue %ld, noted",
                      i);
        char created[16];
        std::snprintf(created, sizeof created, "2026-%02ld-%02ld", 1 + i % 12, 1 + i % 28);
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_text(insert, 2, name, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, static_cast<double>(i % 100000) + 0.25);
        sqlite3_bind_text(insert, 4, created, -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

struct Setup {
    fs::path dir;
    fs::path database;
    fs::path workgroup;
    std::vector<std::string> env;
};

Setup Prepare(const fs::path& dir, const std::string& sqliteDriver) {
    Setup setup;
    setup.dir = dir;
    setup.database = dir / "bench.db";
    setup.workgroup = dir / "wg";
    WriteFile(dir / "odbcinst.ini", "[KvSQLite]\nDriver=" + sqliteDriver + "\n");
    WriteFile(dir / "odbc.ini",
              "[kvbench]\nDriver=KvSQLite\nDatabase=" + setup.database.string() + "\n");
    WriteFile(setup.workgroup / "tables.csv", "1,Bench,Schema,,,Export,\n");
    WriteFile(setup.workgroup / "Schema/sqlserver/Bench.csv",
              "0,ID,INT,PRIMARY KEY\n1,Name,VARCHAR(100),\n2,Amount,FLOAT,\n3,Created,DATE,\n");
    fs::create_directories(dir / "machine");
    fs::create_directories(dir / "work");
    const std::string query = "importer_function=export&datasource=DSN%3Dkvbench&db=sqlserver"
                              "&hide_bar=yes&wg_path=" +
                              setup.workgroup.string() +
                              "/&db_def_path=" + (setup.workgroup / "tables.csv").string();
    setup.env = {"REQUEST_METHOD=GET",
                 "QUERY_STRING=" + query,
                 "KVWIN_MACHINE=" + (dir / "machine").string(),
                 "ODBCSYSINI=" + dir.string(),
                 "ODBCINI=" + (dir / "odbc.ini").string(),
                 "PATH=/usr/bin:/bin"};
    return setup;
}

// The best of runs runs of dbadmin's export; exitStatus of the last run.
RunResult RunExport(const Setup& setup, const std::string& dbadmin, int runs) {
    RunResult best;
    for (int i = 0; i < runs; ++i) {
        RunResult run = RunChild({dbadmin}, &setup.env, "", (setup.dir / "page.html").string(),
                                 (setup.dir / "work").string());
        if (i == 0 || run.seconds < best.seconds)
            best.seconds = run.seconds;
        best.maxRssKb = std::max(best.maxRssKb, run.maxRssKb);
        best.exitStatus = run.exitStatus;
        if (run.exitStatus != 1)
            break;
    }
    return best;
}

RunResult RunBaseline(const Setup& setup, int runs) {
    RunResult best;
    for (int i = 0; i < runs; ++i) {
        RunResult run =
            RunChild({"sqlite3", "-csv", setup.database.string(), "SELECT * FROM Bench"}, nullptr,
                     "", (setup.dir / "baseline.csv").string(), (setup.dir / "work").string());
        if (i == 0 || run.seconds < best.seconds)
            best.seconds = run.seconds;
        best.exitStatus = run.exitStatus;
        if (run.exitStatus != 0)
            break;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    std::string dbadmin;
    long rows = 100000;
    long small = 1000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--dbadmin")
            dbadmin = argv[i + 1];
        else if (option == "--rows")
            rows = std::atol(argv[i + 1]);
        else if (option == "--small")
            small = std::atol(argv[i + 1]);
        else if (option == "--runs")
            runs = std::atoi(argv[i + 1]);
    }
    if (dbadmin.empty() || rows <= 0 || small <= 0 || runs <= 0) {
        std::fprintf(stderr,
                     "usage: kv_bench_export --dbadmin PATH [--rows N] [--small N] [--runs N]\n");
        return 2;
    }
    dbadmin = fs::absolute(dbadmin).string();
    const std::string sqliteDriver = FindFile("/usr/lib/*/odbc/libsqlite3odbc.so");
    if (sqliteDriver.empty()) {
        std::fprintf(stderr, "the SQLite ODBC driver (libsqliteodbc) is not installed\n");
        return 1;
    }
    const kvtest::TempDir temp("kv-bench-export");
    const fs::path dir = temp.Path();
    const Setup setup = Prepare(dir, sqliteDriver);
    const fs::path exported = setup.workgroup / "Export/Bench.csv";

    int status = 0;
    long smallRss = 0;
    for (long count : {small, rows}) {
        if (!CreateTable(setup.database, count)) {
            std::fprintf(stderr, "cannot create the SQLite table of %ld rows\n", count);
            status = 1;
            break;
        }
        const RunResult exportRun = RunExport(setup, dbadmin, runs);
        const long lines = CountLines(exported);
        if (exportRun.exitStatus != 1 || lines != count) {
            std::fprintf(stderr, "dbadmin export failed: exit %d, %ld of %ld lines; page:\n%s\n",
                         exportRun.exitStatus, lines, count,
                         ReadFile((dir / "page.html").string()).c_str());
            return 1;
        }
        if (count == small) {
            smallRss = exportRun.maxRssKb;
            continue;
        }
        const RunResult baseline = RunBaseline(setup, runs);
        if (baseline.exitStatus != 0 || CountLines(dir / "baseline.csv") != count) {
            std::fprintf(stderr, "sqlite3 -csv failed (exit %d)\n", baseline.exitStatus);
            status = 1;
            break;
        }
        std::printf("export of %ld rows (best of %d)\n", count, runs);
        std::printf("  dbadmin export:  %8.3f s\n", exportRun.seconds);
        std::printf("  sqlite3 -csv:    %8.3f s\n", baseline.seconds);
        std::printf("  ratio:           %8.2f (goal: at most 2)\n",
                    exportRun.seconds / baseline.seconds);
        std::printf("  dbadmin peak memory: %ld KiB for %ld rows, %ld KiB for %ld rows\n", smallRss,
                    small, exportRun.maxRssKb, count);
    }
    return status;
}
