// What the registry costs over the database it is kept in. Three figures,
// each against a baseline in the same run, on fresh stores in a temporary
// folder:
//  - reading a product setting (open four keys, query, close, as dbadmin
//    does once per value) against one prepared SELECT of the same value;
//  - writing a value (create the key, set, close) against one INSERT OR
//    REPLACE in its own BEGIN IMMEDIATE transaction;
//  - enumerating every value of a key of 10000 values against one of 100,
//    per value: a ratio near 1 shows the walk is linear.
//   kv_bench_registry [ROUNDS]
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
