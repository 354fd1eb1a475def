// The one handle table: registry keys and modules are handles of different
// kinds, so one passed where the other is expected is an invalid handle, as
// is a handle once it is closed; handle values are never handed out twice.
// Modules are loaded through it once per process and counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "machine_fixture.h"
#include <errhandlingapi.h>
#include <libloaderapi.h>
#include <winreg.h>

namespace {

using kvwin::test::kSentinel;
using kvwin::test::MachineTest;
using kvwin::test::SetMachineString;

class HandleKindsTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(SetMachineString("SOFTWARE\\Kinds", "v", "value"), ERROR_SUCCESS);
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kinds", 0, KEY_ALL_ACCESS, &key_),
                  ERROR_SUCCESS);
        module_ = LoadLibraryA(KVWIN_TEST_MODULE);
        ASSERT_NE(module_, nullptr) << GetLastError();
    }
    void TearDown() override {
        if (key_ != nullptr)
            RegCloseKey(key_);
        if (module_ != nullptr)
            FreeLibrary(module_);
        MachineTest::TearDown();
    }

    // Whether the key still reads as before.
    bool KeyWorks() const {
        char data[16] = {};
        DWORD size = sizeof(data);
        return RegQueryValueExA(key_, "v", nullptr, nullptr, reinterpret_cast<LPBYTE>(data),
                                &size) == ERROR_SUCCESS &&
               std::string(data) == "value";
    }
    bool ModuleWorks() const { return GetProcAddress(module_, "ModuleSetLastError") != nullptr; }

    HKEY key_ = nullptr;
    HMODULE module_ = nullptr;
};

TEST_F(HandleKindsTest, AKeyIsNoModuleAndAModuleNoKey) {
    HKEY moduleAsKey = reinterpret_cast<HKEY>(module_);
    HMODULE keyAsModule = reinterpret_cast<HMODULE>(key_);
    HKEY out = nullptr;
    char name[16];
    DWORD size = sizeof(name);
    struct Row {
        const char* call;
        LONG err;
    };
    const Row registryRows[] = {
        {"RegOpenKeyExA", RegOpenKeyExA(moduleAsKey, "", 0, KEY_READ, &out)},
        {"RegQueryValueExA", RegQueryValueExA(moduleAsKey, "v", nullptr, nullptr, nullptr, &size)},
        {"RegSetValueExA", RegSetValueExA(moduleAsKey, "v", 0, REG_NONE, nullptr, 0)},
        {"RegEnumValueA",
         RegEnumValueA(moduleAsKey, 0, name, &size, nullptr, nullptr, nullptr, nullptr)},
        {"RegDeleteTreeA", RegDeleteTreeA(moduleAsKey, nullptr)},
        {"RegCloseKey", RegCloseKey(moduleAsKey)},
    };
    for (const Row& row : registryRows) {
        SCOPED_TRACE(row.call);
        EXPECT_EQ(row.err, ERROR_INVALID_HANDLE);
    }

    struct ModuleRow {
        const char* call;
        bool failed;
    };
    SetLastError(kSentinel);
    const bool procFailed = GetProcAddress(keyAsModule, "ModuleSetLastError") == nullptr;
    const DWORD procError = GetLastError();
    SetLastError(kSentinel);
    const bool freeFailed = FreeLibrary(keyAsModule) == FALSE;
    const DWORD freeError = GetLastError();
    SetLastError(kSentinel);
    const bool rootFailed = FreeLibrary(reinterpret_cast<HMODULE>(HKEY_LOCAL_MACHINE)) == FALSE;
    const DWORD rootError = GetLastError();
    EXPECT_TRUE(procFailed && procError == ERROR_INVALID_HANDLE) << procError;
    EXPECT_TRUE(freeFailed && freeError == ERROR_INVALID_HANDLE) << freeError;
    EXPECT_TRUE(rootFailed && rootError == ERROR_INVALID_HANDLE) << rootError;

    // Nothing of the wrong-kind calls touched either handle.
    EXPECT_TRUE(KeyWorks());
    EXPECT_TRUE(ModuleWorks());
}

TEST_F(HandleKindsTest, ClosedHandlesStayInvalidAndValuesAreNeverReused) {
    std::set<uintptr_t> seen{reinterpret_cast<uintptr_t>(key_),
                             reinterpret_cast<uintptr_t>(module_)};
    ASSERT_EQ(RegCloseKey(key_), ERROR_SUCCESS);
    HKEY closedKey = key_;
    key_ = nullptr;
    ASSERT_TRUE(FreeLibrary(module_));
    HMODULE freedModule = module_;
    module_ = nullptr;

    for (int i = 0; i < 200; ++i) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kinds", 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(key)).second) << i;
        ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    module_ = LoadLibraryA(KVWIN_TEST_MODULE);
    ASSERT_NE(module_, nullptr);
    EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(module_)).second);

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(closedKey, "v", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(closedKey), ERROR_INVALID_HANDLE);
    SetLastError(kSentinel);
    EXPECT_EQ(GetProcAddress(freedModule, "ModuleSetLastError"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(kSentinel);
    EXPECT_FALSE(FreeLibrary(freedModule));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(HandleKindsTest, AModuleLoadedTwiceIsOneHandleFreedByItsLastReference) {
    // The same file by its Windows path.
    std::string windowsPath = KVWIN_TEST_MODULE;
    for (char& c : windowsPath) {
        if (c == '/')
            c = '\\';
    }
    HMODULE again = LoadLibraryA(windowsPath.c_str());
    EXPECT_EQ(again, module_);

    auto setError =
        reinterpret_cast<void (*)(DWORD)>(GetProcAddress(module_, "ModuleSetLastError"));
    ASSERT_NE(setError, nullptr);
    setError(ERROR_BADKEY);
    EXPECT_EQ(GetLastError(), ERROR_BADKEY);

    ASSERT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(ModuleWorks()) << "one reference is left";
    ASSERT_TRUE(FreeLibrary(module_));
    EXPECT_FALSE(ModuleWorks());
    module_ = nullptr;
}

TEST_F(HandleKindsTest, LoadAndLookupFailuresNameTheirCause) {
    std::string notAModule = root() + "/not_a_module.so";
    FILE* file = std::fopen(notAModule.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("plain text\n", file);
    std::fclose(file);
    struct Row {
        std::string path;
        DWORD error;
    };
    const Row rows[] = {
        {root() + "/missing.so", ERROR_MOD_NOT_FOUND},
        {root() + "\\missing\\folder.so", ERROR_MOD_NOT_FOUND},
        {"kv_no_such_library.so", ERROR_MOD_NOT_FOUND},
        {notAModule, ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        SetLastError(kSentinel);
        EXPECT_EQ(LoadLibraryA(row.path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }

    // Only the module's own exports are found, not those of the platform it
    // uses.
    for (const char* name : {"NoSuchExport", "RegOpenKeyExA"}) {
        SCOPED_TRACE(name);
        SetLastError(kSentinel);
        EXPECT_EQ(GetProcAddress(module_, name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    }
}

} // namespace
