// What the registry costs over the database it is kept in. Four figures,
// each against a baseline in the same run, on fresh stores in a temporary
// folder:
//  - a warm read as a component makes it on every call (RegOpenKeyExA of the
//    product key's path, RegQueryValueExA, RegCloseKey) against one prepared
//    SELECT of the same row of the store's own table, on a connection of its
//    own; the sides alternate in rounds and the medians are compared (goal:
//    at most 3);
//  - reading a product setting (open four keys, query, close, as dbadmin
//    does once per value) against one prepared SELECT of the same value;
//  - writing a value (create the key, set, close) against one INSERT OR
//    REPLACE in its own BEGIN IMMEDIATE transaction;
//  - enumerating every value of a key of 10000 values against one of 100,
//    per value: a ratio near 1 shows the walk is linear.
//   kv_bench_registry [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <kvtest/machine_store.h>
#include <winreg.h>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsPer(int rounds, const std::function<bool()>& step) {
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        if (!step()) {
            std::fprintf(stderr, "a benchmark step failed\n");
            std::exit(1);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

void Report(const char* what, double measured, double baseline) {
    std::printf("%-34s %10.2f us   baseline %10.2f us   ratio %6.2f\n", what, measured * 1e6,
                baseline * 1e6, measured / baseline);
}

constexpr const char* kProductKey = "SOFTWARE\\Dalvorn\\Korvane\\5";

bool ReadSetting() {
    HKEY keys[4] = {};
    const char* names[4] = {"SOFTWARE", "Dalvorn", "Korvane", "5"};
    HKEY parent = HKEY_LOCAL_MACHINE;
    bool ok = true;
    int opened = 0;
    for (; opened < 4 && ok; ++opened) {
        ok = RegOpenKeyExA(parent, names[opened], 0, KEY_READ, &keys[opened]) == ERROR_SUCCESS;
        parent = keys[opened];
    }
    char buffer[254];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    ok = ok && RegQueryValueExA(parent, "VersionString", nullptr, &type,
                                reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
    for (int i = 0; i < 4; ++i) {
        if (keys[i] != nullptr)
            RegCloseKey(keys[i]);
    }
    return ok;
}

bool WriteSetting(int i) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    std::string text = std::to_string(i);
    bool ok = RegSetValueExA(key, "Counter", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool FillKey(const char* path, int values) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (int i = 0; i < values && ok; ++i) {
        std::string name = "value" + std::to_string(i);
        DWORD data = static_cast<DWORD>(i);
        ok = RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&data), 4) ==
             ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

// Seconds per value of enumerating every value of the key.
double EnumeratePerValue(const char* path, int values, int rounds) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    double perWalk = SecondsPer(rounds, [&] {
        char name[32];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof(name);
            DWORD data = 0;
            DWORD dataSize = sizeof(data);
            LONG err = RegEnumValueA(key, i, name, &size, nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&data), &dataSize);
            if (err == ERROR_NO_MORE_ITEMS)
                return i == static_cast<DWORD>(values);
            if (err != ERROR_SUCCESS)
                return false;
        }
    });
    RegCloseKey(key);
    return perWalk / values;
}

// The warm read of a component: open by path, query, close.
bool OpenQueryClose() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    char buffer[254];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    bool ok = RegQueryValueExA(key, "VersionString", nullptr, &type,
                               reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
    return RegCloseKey(key) == ERROR_SUCCESS && ok;
}

// The row of the product key's VersionString in the store's own table, read
// with one prepared SELECT on a connection of its own.
class StoreRow {
  public:
    explicit StoreRow(const std::string& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db_, 60000);
        key_ = 1; // HKEY_LOCAL_MACHINE
        for (const char* name : {"software", "dalvorn", "korvane", "5"})
            key_ = Child(key_, name);
        sqlite3_prepare_v2(db_, "SELECT type, data FROM reg_values WHERE key_id = ?1 AND fold = ?2",
                           -1, &select_, nullptr);
    }
    ~StoreRow() {
        sqlite3_finalize(select_);
        sqlite3_close(db_);
    }
    StoreRow(const StoreRow&) = delete;
    StoreRow& operator=(const StoreRow&) = delete;

    bool Read() {
        sqlite3_bind_int64(select_, 1, key_);
        sqlite3_bind_blob(select_, 2, "versionstring", 13, SQLITE_STATIC);
        bool ok = sqlite3_step(select_) == SQLITE_ROW && sqlite3_column_bytes(select_, 1) == 4;
        sqlite3_reset(select_);
        return ok;
    }

  private:
    int64_t Child(int64_t parent, const char* name) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2", -1, &st,
                           nullptr);
        sqlite3_bind_int64(st, 1, parent);
        sqlite3_bind_blob(st, 2, name, static_cast<int>(std::string(name).size()), SQLITE_STATIC);
        int64_t id = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return id;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    int64_t key_ = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The two sides measured in turn, `rounds` times `calls` calls each; the
// medians of the rounds.
void ReportAlternating(const char* what, int rounds, int calls, const std::function<bool()>& side,
                       const std::function<bool()>& baseline) {
    std::vector<double> sides, baselines;
    for (int round = 0; round < rounds; ++round) {
        sides.push_back(SecondsPer(calls, side));
        baselines.push_back(SecondsPer(calls, baseline));
    }
    const double measured = Median(sides), base = Median(baselines);
    std::printf("%-34s %10.2f us   baseline %10.2f us   ratio %6.2f (goal: at most 3)\n", what,
                measured * 1e6, base * 1e6, measured / base);
}

// The baseline database: one table of (key path, name, value).
class PlainDb {
  public:
    explicit PlainDb(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        sqlite3_busy_timeout(db_, 60000);
        sqlite3_exec(db_,
                     "CREATE TABLE v(path TEXT, name TEXT, data BLOB, PRIMARY KEY(path, name));"
                     "INSERT INTO v VALUES('software\\dalvorn\\korvane\\5', 'versionstring', "
                     "'5.0');",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "SELECT data FROM v WHERE path = ?1 AND name = ?2", -1, &select_,
                           nullptr);
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO v VALUES(?1, 'counter', ?2)", -1, &insert_,
                           nullptr);
    }
    ~PlainDb() {
        sqlite3_finalize(select_);
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    PlainDb(const PlainDb&) = delete;
    PlainDb& operator=(const PlainDb&) = delete;

    bool Read() {
        sqlite3_bind_text(select_, 1, "software\\dalvorn\\korvane\\5", -1, SQLITE_STATIC);
        sqlite3_bind_text(select_, 2, "versionstring", -1, SQLITE_STATIC);
        bool ok = sqlite3_step(select_) == SQLITE_ROW;
        sqlite3_reset(select_);
        return ok;
    }

    bool Write(int i) {
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        sqlite3_bind_text(insert_, 1, "software\\dalvorn\\korvane\\5", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert_, 2, i);
        bool ok = sqlite3_step(insert_) == SQLITE_DONE;
        sqlite3_reset(insert_);
        return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (rounds <= 0)
        rounds = 2000;
    const kvtest::ScopedMachineStore store;
    const std::string& root = store.Root();

    const char version[] = "5.0";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS ||
        RegSetValueExA(key, "VersionString", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       sizeof(version)) != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot seed the machine store\n");
        return 1;
    }
    RegCloseKey(key);
    {
        StoreRow row(store.RegistryFile());
        if (!OpenQueryClose() || !row.Read()) {
            std::fprintf(stderr, "cannot read the product setting\n");
            return 1;
        }
        ReportAlternating("warm open, query, close", 11, rounds, OpenQueryClose,
                          [&] { return row.Read(); });
    }
    {
        PlainDb plain(root + "/plain.db");
        Report("read a product setting", SecondsPer(rounds, ReadSetting),
               SecondsPer(rounds, [&] { return plain.Read(); }));
        int i = 0, j = 0;
        int writeRounds = rounds / 10 > 0 ? rounds / 10 : 1;
        Report("write a product setting",
               SecondsPer(writeRounds, [&] { return WriteSetting(i++); }),
               SecondsPer(writeRounds, [&] { return plain.Write(j++); }));
    }
    if (!FillKey("SOFTWARE\\Small", 100) || !FillKey("SOFTWARE\\Large", 10000)) {
        std::fprintf(stderr, "cannot fill the enumeration keys\n");
        return 1;
    }
    Report("enumerate, per value (10000 vs 100)", EnumeratePerValue("SOFTWARE\\Large", 10000, 5),
           EnumeratePerValue("SOFTWARE\\Small", 100, 500));
    return 0;
}
