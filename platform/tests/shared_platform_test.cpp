// One platform per process: a module loaded with dlopen links the same
// shared platform library as the program, so a key the program opened is
// open to the module, the last error the module sets is the program's
// (on the same thread only), and the module's registry calls join the
// program's store transaction.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <thread>

#include "machine_fixture.h"
#include <errhandlingapi.h>
#include <kvtest/process.h>
#include <kvwin/store_transaction.h>
#include <winreg.h>

namespace {

using kvwin::test::kSentinel;
using kvwin::test::MachineTest;
using kvwin::test::ReadMachineValue;
using kvwin::test::SetMachineString;

using QueryValueFn = LSTATUS (*)(HKEY, LPCSTR, LPBYTE, LPDWORD);
using SetLastErrorFn = void (*)(DWORD);
using GetLastErrorFn = DWORD (*)();
using SetStringFn = LSTATUS (*)(LPCSTR, LPCSTR, LPCSTR, DWORD);

class SharedPlatformTest : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        module_ = dlopen(KVWIN_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (module_ != nullptr)
            dlclose(module_);
        MachineTest::TearDown();
    }
    template <typename Fn> Fn Export(const char* name) {
        void* symbol = dlsym(module_, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Fn>(symbol);
    }

    void* module_ = nullptr;
};

TEST_F(SharedPlatformTest, ModuleReadsThroughTheProgramsKeyHandle) {
    ASSERT_EQ(SetMachineString("SOFTWARE\\Shared", "Name", "from the program"), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Shared", 0, KEY_QUERY_VALUE, &key),
              ERROR_SUCCESS);
    auto query = Export<QueryValueFn>("ModuleQueryValue");
    ASSERT_NE(query, nullptr);
    char data[64] = {};
    DWORD size = sizeof(data);
    EXPECT_EQ(query(key, "Name", reinterpret_cast<LPBYTE>(data), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(data, size), std::string("from the program", 17));

    // Closed by the program, the handle is gone for the module too.
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    size = sizeof(data);
    EXPECT_EQ(query(key, "Name", reinterpret_cast<LPBYTE>(data), &size), ERROR_INVALID_HANDLE);
}

TEST_F(SharedPlatformTest, LastErrorIsSharedWithinAThreadOnly) {
    auto setError = Export<SetLastErrorFn>("ModuleSetLastError");
    auto getError = Export<GetLastErrorFn>("ModuleGetLastError");
    ASSERT_NE(setError, nullptr);
    ASSERT_NE(getError, nullptr);

    SetLastError(kSentinel);
    setError(ERROR_KEY_DELETED);
    EXPECT_EQ(GetLastError(), ERROR_KEY_DELETED);
    SetLastError(ERROR_BADKEY);
    EXPECT_EQ(getError(), ERROR_BADKEY);

    // Another thread has a last error of its own, in the module as here.
    DWORD seenByOtherThread = kSentinel;
    std::thread other([&] {
        seenByOtherThread = getError();
        setError(ERROR_ACCESS_DENIED);
    });
    other.join();
    EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_BADKEY);
}

TEST_F(SharedPlatformTest, ModuleWritesJoinTheProgramsStoreTransaction) {
    auto setString = Export<SetStringFn>("ModuleSetString");
    ASSERT_NE(setString, nullptr);
    ASSERT_EQ(SetMachineString("SOFTWARE\\Joined", "kept", "yes"), ERROR_SUCCESS);
    {
        kvwin::StoreTransaction tx;
        ASSERT_EQ(tx.status(), ERROR_SUCCESS);
        // A second copy of the platform would wait here for the program's
        // write lock instead of joining it.
        ASSERT_EQ(setString("SOFTWARE\\Joined", "undone", "no", 3), ERROR_SUCCESS);
        EXPECT_EQ(ReadMachineValue("SOFTWARE\\Joined", "undone").data, std::string("no", 3));
    }
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Joined", "undone").err, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\Joined", "kept").data, std::string("yes", 4));
}

// The module's static object uses the registry while the process exits,
// after the static objects made later than it are destroyed: the handle
// table and the store connection must still be there.
TEST_F(MachineTest, ModuleStillUsesTheRegistryWhileTheProcessExits) {
    kvtest::ProcessRequest request;
    request.argv = {KVWIN_MODULE_EXIT_PROBE, KVWIN_TEST_MODULE, "SOFTWARE\\AtExit"};
    kvtest::ProcessResult run = kvtest::RunProcess(request);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_EQ(run.output, "held: 0\nat exit: set 0, close 0\n");
    EXPECT_EQ(ReadMachineValue("SOFTWARE\\AtExit", "AtExit").data,
              std::string("written at exit", 16));
}

} // namespace
