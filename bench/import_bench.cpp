// Import benchmark: dbadmin, run as the web server runs it with the import
// keyword, loads a generated table (a key, a text, a number and a date
// column) into SQLite and MariaDB; the baseline is each DBMS's own client
// running the same INSERT statements in one transaction. Prints the time
// ratios and dbadmin's peak memory for a small and a large row count, which
// must stay the same whatever the number of rows.
//
// usage: kv_bench_import --dbadmin PATH --fixtures DIR [--rows N] [--small N]
//        [--runs N] (SQLite's large size: the best of N runs of each side)
//        (DIR holds mariadb_start.sh and mariadb_stop.sh)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include <kvtest/temp_dir.h>

namespace {

namespace fs = std::filesystem;
using kvbench::RunChild;
using kvbench::RunResult;
using kvtest::FindFile;
using kvtest::ReadFile;
using kvtest::WriteFile;

// One generated row: every text has a comma and an apostrophe, so that
// quoting and doubling are part of the work.
struct Row {
    std::string id, name, amount, created;
};

Row MakeRow(long i) {
    char created[32];
    std::snprintf(created, sizeof created, "2026-%02ld-%02ld %02ld:%02ld:00", 1 + i % 12,
                  1 + i % 28, i % 24, i % 60);
    char amount[32];
    std::snprintf(amount, sizeof amount, "%ld.%02ld", i % 100000, i % 100);
    return {std::to_string(i), "Issue " + std::to_string(i) + ", reporter's note", amount, created};
}

std::string Doubled(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out;
}

constexpr const char kCreate[] = "CREATE TABLE Bench (ID INT,Name VARCHAR(100),Amount FLOAT,"
                                 "Created DATETIME, CONSTRAINT Benchprimary_key PRIMARY KEY (ID))";

// The workgroup files of a run: table file, column file, data file.
void WriteWorkgroup(const fs::path& dir, long rows) {
    WriteFile(dir / "tables.csv", "1,Bench,Schema,,Data,Export,\n");
    WriteFile(dir / "Schema" / "sqlserver" / "Bench.csv",
              "0,ID,INT,PRIMARY KEY\n1,Name,VARCHAR(100),\n2,Amount,FLOAT,\n3,Created,DATETIME,\n");
    fs::create_directories(dir / "Data");
    std::ofstream data(dir / "Data" / "Bench.csv", std::ios::binary);
    for (long i = 1; i <= rows; ++i) {
        Row r = MakeRow(i);
        data << r.id << ",\"" << r.name << "\"," << r.amount << ',' << r.created << '\n';
    }
}

// The statements that dbadmin sends, as one script in one transaction.
// The sqlite3 shell knows no ODBC escapes, so it gets a plain date literal.
void WriteScript(const fs::path& path, long rows, bool odbcDates, const char* begin) {
    std::ofstream sql(path, std::ios::binary);
    sql << kCreate << ";\n" << begin << ";\n";
    for (long i = 1; i <= rows; ++i) {
        Row r = MakeRow(i);
        sql << "INSERT INTO Bench (ID,Name,Amount,Created) VALUES (" << r.id << ", '"
            << Doubled(r.name) << "', " << r.amount << ", ";
        if (odbcDates) {
            sql << "{ts '" << r.created << "'}";
        } else {
            sql << '\'' << r.created << '\'';
        }
        sql << ");\n";
    }
    sql << "COMMIT;\n";
}

struct Options {
    std::string dbadmin;
    std::string fixtures;
    long rows = 100000;
    long small = 10000;
    int runs = 3;
};

// The quicker of two runs, with the larger peak memory of the two.
RunResult Better(const RunResult& best, const RunResult& run) {
    RunResult result = run.seconds < best.seconds ? run : best;
    result.maxRssKb = std::max(best.maxRssKb, run.maxRssKb);
    return result;
}

class Bench {
  public:
    explicit Bench(Options options) : options_(std::move(options)) {
        fs::create_directories(dir_ / "odbc");
        fs::create_directories(dir_ / "cgi");
        std::string sqlite = FindFile("/usr/lib/*/odbc/libsqlite3odbc.so");
        std::string maria = FindFile("/usr/lib/*/odbc/libmaodbc.so");
        WriteFile(dir_ / "odbc" / "odbcinst.ini",
                  "[KvSQLite]\nDriver=" + sqlite + "\n\n[KvMariaDB]\nDriver=" + maria + "\n");
        WriteFile(dir_ / "odbc" / "odbc.ini", "");
    }
    ~Bench() { StopMariaDb(); }

    void AddDataSource(const std::string& name, const std::string& body) {
        std::ofstream(dir_ / "odbc" / "odbc.ini", std::ios::app) << "[" << name << "]\n"
                                                                 << body << "\n";
    }

    // dbadmin's import of rows into the data source dsn.
    RunResult RunDbadmin(const std::string& dsn, long rows) {
        fs::path wg = dir_ / ("wg" + std::to_string(rows));
        if (!fs::exists(wg)) {
            WriteWorkgroup(wg, rows);
        }
        std::string query = "importer_function=import&datasource=DSN%3D" + dsn +
                            "&db=sqlserver&kv_version=5.0&hide_bar=yes&charset=windows-1252" +
                            "&wg_path=" + wg.string() + "/&db_def_path=" + wg.string() +
                            "/tables.csv";
        std::vector<std::string> env = {
            "PATH=/usr/bin:/bin",
            "REQUEST_METHOD=GET",
            "GATEWAY_INTERFACE=CGI/1.1",
            "QUERY_STRING=" + query,
            "ODBCSYSINI=" + (dir_ / "odbc").string(),
            "ODBCINI=" + (dir_ / "odbc" / "odbc.ini").string(),
            "KVWIN_MACHINE=" + (dir_ / "machine").string(),
        };
        fs::create_directories(dir_ / "machine");
        fs::path page = dir_ / "page.html";
        RunResult result =
            RunChild({options_.dbadmin}, &env, "", page.string(), (dir_ / "cgi").string());
        std::string text = ReadFile(page);
        if (result.exitStatus != 1 || text.find("successfully") == std::string::npos) {
            std::fprintf(stderr, "dbadmin import into %s failed (exit %d):\n%.2000s\n", dsn.c_str(),
                         result.exitStatus, text.c_str());
        }
        return result;
    }

    RunResult RunSqliteShell(const fs::path& db, long rows) {
        fs::path script = dir_ / "sqlite.sql";
        WriteScript(script, rows, false, "BEGIN");
        return RunChild({"sqlite3", db.string()}, nullptr, script.string(), "");
    }

    long SqliteCount(const fs::path& db) {
        fs::path out = dir_ / "count.txt";
        RunChild({"sqlite3", db.string(), "SELECT count(*) FROM Bench"}, nullptr, "", out.string());
        return std::atol(ReadFile(out).c_str());
    }

    bool StartMariaDb() {
        fs::path services = dir_ / "mariadb";
        RunResult start =
            RunChild({options_.fixtures + "/mariadb_start.sh", services.string()}, nullptr, "", "");
        if (start.exitStatus != 0) {
            return false;
        }
        std::istringstream lines(ReadFile(services / "mariadb.env"));
        std::string line;
        while (std::getline(lines, line)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos) {
                maria_[line.substr(0, eq)] = line.substr(eq + 1);
            }
        }
        mariaStarted_ = true;
        return !maria_["MARIADB_PORT"].empty();
    }

    void StopMariaDb() {
        if (!mariaStarted_) {
            return;
        }
        RunChild({options_.fixtures + "/mariadb_stop.sh", (dir_ / "mariadb").string()}, nullptr, "",
                 "");
        mariaStarted_ = false;
    }

    // The mariadb client with the server's account; the password travels in
    // the environment, never on the command line.
    RunResult RunMariaDbClient(const std::string& database, const std::string& stdinPath,
                               const std::string& stdoutPath,
                               const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv = {"/usr/bin/mariadb", "--no-defaults", "--host=127.0.0.1",
                                         "--port=" + maria_["MARIADB_PORT"],
                                         "--user=" + maria_["MARIADB_USER"]};
        if (!database.empty()) {
            argv.push_back("--database=" + database);
        }
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::vector<std::string> env = {"PATH=/usr/bin:/bin",
                                        "MYSQL_PWD=" + maria_["MARIADB_PASSWORD"]};
        return RunChild(argv, &env, stdinPath, stdoutPath);
    }

    void CreateMariaDatabase(const std::string& name) {
        RunMariaDbClient("", "", "", {"-e", "CREATE DATABASE " + name});
    }

    std::string MariaConnection(const std::string& database) {
        return "Driver=KvMariaDB\nServer=127.0.0.1\nPort=" + maria_["MARIADB_PORT"] +
               "\nUser=" + maria_["MARIADB_USER"] + "\nPassword=" + maria_["MARIADB_PASSWORD"] +
               "\nDatabase=" + database + "\n";
    }

    long MariaCount(const std::string& database) {
        fs::path out = dir_ / "count.txt";
        RunMariaDbClient(database, "", out.string(), {"-N", "-e", "SELECT count(*) FROM Bench"});
        return std::atol(ReadFile(out).c_str());
    }

    RunResult RunMariaShell(const std::string& database, long rows) {
        fs::path script = dir_ / "maria.sql";
        WriteScript(script, rows, true, "START TRANSACTION");
        return RunMariaDbClient(database, script.string(), "");
    }

    const fs::path& Dir() const { return dir_; }
    const Options& Opts() const { return options_; }

  private:
    Options options_;
    kvtest::TempDir temp_{"kvbench-import"};
    fs::path dir_ = temp_.Path();
    std::map<std::string, std::string> maria_;
    bool mariaStarted_ = false;
};

void Report(const char* backend, long rows, const RunResult& dbadmin, long dbadminRows,
            const std::optional<RunResult>& client, long clientRows) {
    std::printf("%-8s %8ld rows  dbadmin %7.2f s  peak %6ld KiB  (%ld rows stored)", backend, rows,
                dbadmin.seconds, dbadmin.maxRssKb, dbadminRows);
    if (client) {
        std::printf("  client %7.2f s (%ld rows)  ratio %.2f", client->seconds, clientRows,
                    dbadmin.seconds / client->seconds);
    }
    std::printf("\n");
    if (dbadminRows != rows || (client && clientRows != rows)) {
        std::printf("         WARNING: not every row was stored; the times do not compare\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--dbadmin") {
            options.dbadmin = argv[i + 1];
        } else if (flag == "--fixtures") {
            options.fixtures = argv[i + 1];
        } else if (flag == "--rows") {
            options.rows = std::atol(argv[i + 1]);
        } else if (flag == "--small") {
            options.small = std::atol(argv[i + 1]);
        } else if (flag == "--runs") {
            options.runs = std::atoi(argv[i + 1]);
        }
    }
    if (options.dbadmin.empty() || options.fixtures.empty() || options.rows <= 0 ||
        options.small <= 0 || options.runs <= 0) {
        std::fprintf(stderr,
                     "usage: %s --dbadmin PATH --fixtures DIR [--rows N] [--small N] [--runs N]\n",
                     argv[0]);
        return 2;
    }
    // The children run in folders of their own.
    options.dbadmin = fs::absolute(options.dbadmin).string();
    options.fixtures = fs::absolute(options.fixtures).string();
    Bench bench(options);
    std::printf("Import of a generated table (key, text, number, date); goal: ratio <= 1.5\n");

    // SQLite: dbadmin for both sizes, the sqlite3 shell for the large one.
    // The large size takes the best of a few runs of each, every run into a
    // fresh database: the disk writes of the commits vary from run to run.
    for (long rows : {options.small, options.rows}) {
        const int runs = rows == options.rows ? options.runs : 1;
        std::string dsn = "bench_sqlite_" + std::to_string(rows);
        fs::path db = bench.Dir() / (dsn + ".db");
        bench.AddDataSource(dsn, "Driver=KvSQLite\nDatabase=" + db.string() + "\n");
        RunResult dbadmin;
        long stored = 0;
        for (int i = 0; i < runs && (i == 0 || stored == rows); ++i) {
            fs::remove(db);
            RunResult run = bench.RunDbadmin(dsn, rows);
            stored = bench.SqliteCount(db);
            dbadmin = i == 0 ? run : Better(dbadmin, run);
        }
        std::optional<RunResult> client;
        long clientRows = 0;
        if (rows == options.rows) {
            fs::path baseDb = bench.Dir() / ("shell_" + std::to_string(rows) + ".db");
            for (int i = 0; i < runs && (i == 0 || clientRows == rows); ++i) {
                fs::remove(baseDb);
                RunResult run = bench.RunSqliteShell(baseDb, rows);
                clientRows = bench.SqliteCount(baseDb);
                client = i == 0 ? run : Better(*client, run);
            }
        }
        Report("SQLite", rows, dbadmin, stored, client, clientRows);
    }

    if (!bench.StartMariaDb()) {
        std::printf("MariaDB  skipped: the server could not be started on loopback\n");
        return 0;
    }
    for (long rows : {options.small, options.rows}) {
        std::string database = "bench_dbadmin_" + std::to_string(rows);
        bench.CreateMariaDatabase(database);
        bench.AddDataSource(database, bench.MariaConnection(database));
        RunResult dbadmin = bench.RunDbadmin(database, rows);
        long stored = bench.MariaCount(database);
        std::optional<RunResult> client;
        long clientRows = 0;
        if (rows == options.rows) {
            std::string base = "bench_client_" + std::to_string(rows);
            bench.CreateMariaDatabase(base);
            client = bench.RunMariaShell(base, rows);
            clientRows = bench.MariaCount(base);
        }
        Report("MariaDB", rows, dbadmin, stored, client, clientRows);
    }
    return 0;
}
