// Several processes on one machine store at the same time: each writes values
// of its own and increments one shared counter inside a store transaction.
// Nothing may be lost, and no process may see a torn value. A process that
// has read keys and values sees every change another process committed
// since, however warm its reads are.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "machine_fixture.h"
#include <kvwin/store_transaction.h>
#include <winreg.h>

namespace {

using kvwin::test::MachineTest;
using kvwin::test::ReadMachineValue;
using kvwin::test::SetMachineDword;
using kvwin::test::SetMachineString;

constexpr const char* kCounterKey = "SOFTWARE\\Counter";
constexpr int kProcesses = 6;
constexpr int kRounds = 40;

// One increment: read, add one, write, all in one transaction.
bool Increment() {
    kvwin::StoreTransaction tx;
    if (tx.status() != ERROR_SUCCESS)
        return false;
    kvwin::test::ReadResult r = ReadMachineValue(kCounterKey, "n");
    if (r.err != ERROR_SUCCESS || r.data.size() != 4)
        return false;
    DWORD n = 0;
    std::memcpy(&n, r.data.data(), 4);
    if (SetMachineDword(kCounterKey, "n", n + 1) != ERROR_SUCCESS)
        return false;
    return tx.Commit() == ERROR_SUCCESS;
}

// The work of one child process; its exit status counts the failures.
int ChildWork(int child) {
    int failures = 0;
    std::string path = "SOFTWARE\\Children\\C" + std::to_string(child);
    for (int i = 0; i < kRounds; ++i) {
        std::string name = "v" + std::to_string(i);
        // A long value, so that a torn write would show.
        std::string text(2000, static_cast<char>('a' + child));
        if (SetMachineString(path.c_str(), name.c_str(), text) != ERROR_SUCCESS)
            ++failures;
        if (!Increment())
            ++failures;
    }
    return failures > 100 ? 100 : failures;
}

class RegistryConcurrencyTest : public MachineTest {};

TEST_F(RegistryConcurrencyTest, ProcessesWritingAndIncrementingLoseNothing) {
    ASSERT_EQ(SetMachineDword(kCounterKey, "n", 0), ERROR_SUCCESS);
    std::vector<pid_t> children;
    for (int c = 0; c < kProcesses; ++c) {
        pid_t pid = fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork failed";
            break;
        }
        if (pid == 0)
            _exit(ChildWork(c));
        children.push_back(pid);
    }
    // Every child is waited for before anything is judged, so none is left
    // writing into the store that the fixture removes.
    std::vector<int> statuses;
    for (pid_t pid : children) {
        int status = -1;
        if (waitpid(pid, &status, 0) != pid)
            status = -1;
        statuses.push_back(status);
    }
    ASSERT_EQ(static_cast<int>(children.size()), kProcesses);
    for (size_t i = 0; i < children.size(); ++i) {
        ASSERT_TRUE(statuses[i] != -1 && WIFEXITED(statuses[i])) << "child " << children[i];
        EXPECT_EQ(WEXITSTATUS(statuses[i]), 0) << "failed registry calls in child " << children[i];
    }

    kvwin::test::ReadResult counter = ReadMachineValue(kCounterKey, "n");
    ASSERT_EQ(counter.err, ERROR_SUCCESS);
    DWORD n = 0;
    std::memcpy(&n, counter.data.data(), 4);
    EXPECT_EQ(n, static_cast<DWORD>(kProcesses * kRounds));
    for (int c = 0; c < kProcesses; ++c) {
        std::string path = "SOFTWARE\\Children\\C" + std::to_string(c);
        for (int i = 0; i < kRounds; ++i) {
            std::string name = "v" + std::to_string(i);
            kvwin::test::ReadResult r = ReadMachineValue(path.c_str(), name.c_str());
            ASSERT_EQ(r.err, ERROR_SUCCESS) << path << " " << name;
            ASSERT_EQ(r.data, std::string(2000, static_cast<char>('a' + c)) + '\0');
        }
    }
}

TEST_F(RegistryConcurrencyTest, ListingSeesAnotherProcessChange) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared\\Old", 0, nullptr, 0, KEY_READ,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    char name[16];
    DWORD size = sizeof(name);
    ASSERT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    size = sizeof(name);
    EXPECT_EQ(RegEnumKeyExA(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(SetMachineString("SOFTWARE\\Shared\\New", "v", "x") == ERROR_SUCCESS ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(WEXITSTATUS(status), 0);

    size = sizeof(name);
    ASSERT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "New");
    RegCloseKey(key);
}

TEST_F(RegistryConcurrencyTest, StoreTransactionWithoutCommitChangesNothing) {
    ASSERT_EQ(SetMachineString("SOFTWARE\\Undo", "v", "before"), ERROR_SUCCESS);
    {
        kvwin::StoreTransaction tx;
        ASSERT_EQ(tx.status(), ERROR_SUCCESS);
        ASSERT_EQ(SetMachineString("SOFTWARE\\Undo", "v", "after"), ERROR_SUCCESS);
        ASSERT_EQ(SetMachineString("SOFTWARE\\Undo\\Sub", "v", "new"), ERROR_SUCCESS);
        EXPECT_EQ(ReadMachineValue("SOFTWARE\\Undo", "v").data, std::string("after", 6));
    }
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Undo", "v").data, std::string("before", 7));
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Undo\\Sub", "v").err, ERROR_FILE_NOT_FOUND);
}

// Runs `change` in a child process; true when it succeeded there.
bool InChild(bool (*change)()) {
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0)
        _exit(change() ? 0 : 1);
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opens HKLM\path and reads one value, as a component does on every call.
kvwin::test::ReadResult OpenAndRead(const char* path, const char* name) {
    return ReadMachineValue(path, name);
}

TEST_F(RegistryConcurrencyTest, WarmReadsSeeAnotherProcessCommittedChange) {
    struct Row {
        const char* what;
        const char* path; // opened and read before and after the change
        const char* name;
        bool (*change)();
        LONG errAfter;
        const char* dataAfter;
    };
    const Row rows[] = {
        {"value changed", "SOFTWARE\\Warm", "v",
         [] { return SetMachineString("SOFTWARE\\Warm", "v", "after") == ERROR_SUCCESS; },
         ERROR_SUCCESS, "after"},
        {"missing value added", "SOFTWARE\\Warm", "absent",
         [] { return SetMachineString("SOFTWARE\\Warm", "absent", "now") == ERROR_SUCCESS; },
         ERROR_SUCCESS, "now"},
        {"value deleted", "SOFTWARE\\Warm", "v",
         [] {
             HKEY key = nullptr;
             return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Warm", 0, KEY_SET_VALUE, &key) ==
                        ERROR_SUCCESS &&
                    RegDeleteValueA(key, "v") == ERROR_SUCCESS && RegCloseKey(key) == ERROR_SUCCESS;
         },
         ERROR_FILE_NOT_FOUND, nullptr},
        {"missing key created", "SOFTWARE\\Warm\\Missing", "v",
         [] { return SetMachineString("SOFTWARE\\Warm\\Missing", "v", "made") == ERROR_SUCCESS; },
         ERROR_SUCCESS, "made"},
        {"key replaced", "SOFTWARE\\Warm\\Sub", "v",
         [] {
             return RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Warm\\Sub") == ERROR_SUCCESS &&
                    SetMachineString("SOFTWARE\\Warm\\Sub", "v", "new") == ERROR_SUCCESS;
         },
         ERROR_SUCCESS, "new"},
        {"key deleted", "SOFTWARE\\Warm\\Sub", "v",
         [] { return RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Warm\\Sub") == ERROR_SUCCESS; },
         ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LONG cleared = RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Warm");
        ASSERT_TRUE(cleared == ERROR_SUCCESS || cleared == ERROR_FILE_NOT_FOUND) << cleared;
        ASSERT_EQ(SetMachineString("SOFTWARE\\Warm", "v", "before"), ERROR_SUCCESS);
        ASSERT_EQ(SetMachineString("SOFTWARE\\Warm\\Sub", "v", "old"), ERROR_SUCCESS);
        // Warm: every read twice, the missing ones too.
        for (int i = 0; i < 2; ++i) {
            OpenAndRead(row.path, row.name);
            OpenAndRead("SOFTWARE\\Warm", "v");
        }
        HKEY held = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Warm\\Sub", 0, KEY_READ, &held),
                  ERROR_SUCCESS);
        DWORD size = 0;
        ASSERT_EQ(RegQueryValueExA(held, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);

        ASSERT_TRUE(InChild(row.change));

        kvwin::test::ReadResult after = OpenAndRead(row.path, row.name);
        EXPECT_EQ(after.err, row.errAfter);
        if (row.dataAfter != nullptr)
            EXPECT_EQ(after.data, std::string(row.dataAfter) + '\0');
        // A handle to a key that is gone no longer reads it.
        LONG heldErr = RegQueryValueExA(held, "v", nullptr, nullptr, nullptr, &size);
        const bool subGone =
            std::string(row.what) == "key replaced" || std::string(row.what) == "key deleted";
        EXPECT_EQ(heldErr, subGone ? ERROR_KEY_DELETED : ERROR_SUCCESS);
        RegCloseKey(held);
    }
}

} // namespace
