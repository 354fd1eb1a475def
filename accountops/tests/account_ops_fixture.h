// Test support: the two libraries loaded with dlopen as outside callers load
// them, their exports by name, a fresh machine store with a computer name,
// and a child process that runs as an account that is no administrator.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "machine_fixture.h"
#include <kvwin/machine_keys.h>

namespace kvops::test {

// The unprivileged account the non-administrator children run as.
inline constexpr uid_t kNobodyUid = 65534;
inline constexpr gid_t kNobodyGid = 65534;
inline constexpr const char* kComputer = "SRV01";

using AddUserToGroupFn = int (*)(int, const char*);
using AddWindowsUserFn = int (*)(int, char*, int);
using DelWindowsUserFn = int (*)(int);
using GetOSVersionFn = int (*)();
using GetSysTzInfoFn = int (*)(char*, int*);
using GetUserRightsFn = int (*)(const char*, char*);
using IsUserPresentFn = int (*)(const char*);
using IsValidPasswordFn = int (*)(const char*, const char*);
using SetRegPermissionFn = int (*)(int, int, const char*);
using StringCompareFn = int (*)(const char*, const char*);
using AddUserToGroup2kFn = int (*)(int, const char*, int);

// A library loaded once per test process, never unloaded.
inline void* Library(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    return handle;
}

inline void* Operations() {
    static void* handle = Library(KVOPERATIONS_MODULE);
    return handle;
}

inline void* Ops2k() {
    static void* handle = Library(KVOPS2K_MODULE);
    return handle;
}

template <typename Fn> Fn Export(void* library, const char* name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}

class AccountOpsTest : public kvwin::test::MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(SetComputerName(kComputer), ERROR_SUCCESS);
        addWindowsUser = Export<AddWindowsUserFn>(Operations(), "AddWindowsUser");
        delWindowsUser = Export<DelWindowsUserFn>(Operations(), "DelWindowsUser");
        isUserPresent = Export<IsUserPresentFn>(Operations(), "IsUserPresent");
        isValidPassword = Export<IsValidPasswordFn>(Operations(), "IsValidPassword");
        addUserToGroup = Export<AddUserToGroupFn>(Operations(), "AddUserToGroup");
        setRegPermission = Export<SetRegPermissionFn>(Operations(), "SetRegPermission");
        getSysTzInfo = Export<GetSysTzInfoFn>(Operations(), "GetSysTzInfo");
        getOSVersion = Export<GetOSVersionFn>(Operations(), "GetOSVersion");
        getUserRights = Export<GetUserRightsFn>(Operations(), "GetUserRights");
        stringCompare = Export<StringCompareFn>(Operations(), "StringCompare");
        addUserToGroup2k = Export<AddUserToGroup2kFn>(Ops2k(), "AddUserToGroup2k");
        ASSERT_TRUE(addWindowsUser && delWindowsUser && isUserPresent && isValidPassword &&
                    addUserToGroup && setRegPermission && getSysTzInfo && getOSVersion &&
                    getUserRights && stringCompare && addUserToGroup2k);
    }

    static LONG SetComputerName(const std::string& name) {
        return kvwin::test::SetMachineString(kvwin::kComputerNameKey, kvwin::kComputerNameValue,
                                             name);
    }

    // Opens the store to every account, so that a child running as nobody
    // can read and change it.
    void ShareStore() const {
        namespace fs = std::filesystem;
        fs::permissions(root(), fs::perms::all);
        fs::permissions(store(), fs::perms::all);
        fs::permissions(registryFile(), fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
    }

    // Runs `fn` in a child process as the account nobody; its result.
    template <typename Fn> int RunAsNobody(Fn fn) const {
        pid_t pid = kvwin::test::StartChild([&] {
            if (setgid(kNobodyGid) != 0 || setuid(kNobodyUid) != 0)
                return 200;
            return fn();
        });
        return kvwin::test::WaitChild(pid);
    }

    AddWindowsUserFn addWindowsUser = nullptr;
    DelWindowsUserFn delWindowsUser = nullptr;
    IsUserPresentFn isUserPresent = nullptr;
    IsValidPasswordFn isValidPassword = nullptr;
    AddUserToGroupFn addUserToGroup = nullptr;
    SetRegPermissionFn setRegPermission = nullptr;
    GetSysTzInfoFn getSysTzInfo = nullptr;
    GetOSVersionFn getOSVersion = nullptr;
    GetUserRightsFn getUserRights = nullptr;
    StringCompareFn stringCompare = nullptr;
    AddUserToGroup2kFn addUserToGroup2k = nullptr;
};

} // namespace kvops::test
