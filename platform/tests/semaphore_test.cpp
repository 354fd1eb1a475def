// Named semaphores: counts and their limits, names, access rights, handles,
// the lifetime of a semaphore, and what other processes see: a holder that
// keeps it, one that is killed or exits while holding it, and many
// processes taking turns.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "child_process.h"
#include "machine_fixture.h"
#include <handleapi.h>
#include <kvwin/test_seams.h>
#include <securitybaseapi.h>
#include <synchapi.h>
#include <wincrypt.h>

namespace kvwin::test {
namespace {

constexpr const char* kName = "DALVORNKV4_ENCRYPT";
// Long enough for a waiter to see a released or recovered count; the tests
// assert outcomes, never durations.
constexpr DWORD kPatientWait = 20000;

class SemaphoreTest : public MachineTest {
  protected:
    void TearDown() override {
        unsetenv(kMaxWaitEnv);
        unsetenv(kSyncFailEnv);
        for (HANDLE handle : handles_)
            CloseHandle(handle);
        MachineTest::TearDown();
    }

    // Creates or opens `name`; closed at the end of the test.
    HANDLE Create(LONG initial, LONG maximum, const char* name = kName) {
        HANDLE handle = CreateSemaphoreA(nullptr, initial, maximum, name);
        if (handle != nullptr)
            handles_.push_back(handle);
        return handle;
    }

    void Forget(HANDLE handle) { std::erase(handles_, handle); }

  private:
    std::vector<HANDLE> handles_;
};

// The count, read by taking every count with zero waits and giving them
// back.
LONG CountOf(HANDLE handle) {
    LONG taken = 0;
    while (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0)
        ++taken;
    if (taken > 0)
        ReleaseSemaphore(handle, taken, nullptr);
    return taken;
}

TEST_F(SemaphoreTest, CreatingAnExistingOneKeepsItsCounts) {
    SetLastError(kSentinel);
    HANDLE first = Create(1, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    SetLastError(kSentinel);
    HANDLE second = Create(0, 5);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Still the first counts: 1 of at most 1.
    EXPECT_EQ(CountOf(second), 1);
    SetLastError(kSentinel);
    EXPECT_FALSE(ReleaseSemaphore(second, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);

    // Both handles reach one semaphore.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(second, 1, &previous));
    EXPECT_EQ(previous, 0);
}

TEST_F(SemaphoreTest, CountsStayWithinTheirMaximum) {
    HANDLE handle = Create(2, 3);
    ASSERT_NE(handle, nullptr);
    struct Step {
        const char* what;
        std::function<bool()> step;
    };
    LONG previous = -1;
    const std::vector<Step> steps = {
        {"take 1 of 2", [&] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }},
        {"take 2 of 2", [&] { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }},
        {"none left", [&] { return WaitForSingleObject(handle, 0) == WAIT_TIMEOUT; }},
        {"a short wait times out", [&] { return WaitForSingleObject(handle, 20) == WAIT_TIMEOUT; }},
        {"give back 1", [&] { return ReleaseSemaphore(handle, 1, &previous) && previous == 0; }},
        {"3 more pass the maximum",
         [&] {
             previous = -1;
             SetLastError(kSentinel);
             return !ReleaseSemaphore(handle, 3, &previous) &&
                    GetLastError() == ERROR_TOO_MANY_POSTS && previous == -1;
         }},
        {"2 more reach it",
         [&] { return ReleaseSemaphore(handle, 2, &previous) && previous == 1; }},
        {"1 more passes it",
         [&] {
             SetLastError(kSentinel);
             return !ReleaseSemaphore(handle, 1, nullptr) && GetLastError() == ERROR_TOO_MANY_POSTS;
         }},
        {"a count of 0",
         [&] {
             SetLastError(kSentinel);
             return !ReleaseSemaphore(handle, 0, nullptr) &&
                    GetLastError() == ERROR_INVALID_PARAMETER;
         }},
        {"a negative count",
         [&] {
             SetLastError(kSentinel);
             return !ReleaseSemaphore(handle, -1, nullptr) &&
                    GetLastError() == ERROR_INVALID_PARAMETER;
         }},
        {"the count is at its maximum", [&] { return CountOf(handle) == 3; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_TRUE(s.step());
    }
}

TEST_F(SemaphoreTest, RefusedCountsAndNames) {
    struct Row {
        const char* what;
        LONG initial;
        LONG maximum;
        std::string name;
        DWORD error;
    };
    const std::vector<Row> rows = {
        {"maximum 0", 0, 0, "s", ERROR_INVALID_PARAMETER},
        {"negative maximum", 0, -1, "s", ERROR_INVALID_PARAMETER},
        {"negative initial", -1, 1, "s", ERROR_INVALID_PARAMETER},
        {"initial above maximum", 2, 1, "s", ERROR_INVALID_PARAMETER},
        {"empty name", 1, 1, "", ERROR_INVALID_PARAMETER},
        {"only a prefix", 1, 1, "Global\\", ERROR_INVALID_PARAMETER},
        {"a backslash", 1, 1, "Session\\s", ERROR_PATH_NOT_FOUND},
        {"too long", 1, 1, std::string(MAX_PATH + 1, 's'), ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetLastError(kSentinel);
        EXPECT_EQ(Create(row.initial, row.maximum, row.name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
    SetLastError(kSentinel);
    EXPECT_EQ(CreateSemaphoreA(nullptr, 1, 1, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SemaphoreTest, NamesOfOneNamespace) {
    HANDLE plain = Create(1, 1, "Korvane/Encrypt %1");
    ASSERT_NE(plain, nullptr);
    struct Row {
        std::string name;
        DWORD error;
    };
    const std::vector<Row> rows = {
        {"Global\\Korvane/Encrypt %1", ERROR_ALREADY_EXISTS},
        {"Local\\Korvane/Encrypt %1", ERROR_ALREADY_EXISTS},
        {"korvane/encrypt %1", ERROR_SUCCESS},     // names are case-sensitive
        {"Korvane%2fEncrypt %251", ERROR_SUCCESS}, // no clash with the escaped file name
        {std::string(MAX_PATH, 'n'), ERROR_SUCCESS},
        {std::string(MAX_PATH - 1, 'n') + "m", ERROR_SUCCESS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.substr(0, 30));
        SetLastError(kSentinel);
        HANDLE handle = Create(0, 1, row.name.c_str());
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST_F(SemaphoreTest, OpeningNeedsAnOpenSemaphore) {
    SetLastError(kSentinel);
    EXPECT_EQ(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kName), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE created = Create(0, 2);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(ReleaseSemaphore(created, 1, nullptr));
    HANDLE opened = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kName);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(CountOf(opened), 1);

    // Once its last handle is closed the semaphore is gone, as on Windows:
    // it cannot be opened, and creating it starts from the new counts.
    EXPECT_TRUE(CloseHandle(opened));
    Forget(created);
    EXPECT_TRUE(CloseHandle(created));
    SetLastError(kSentinel);
    EXPECT_EQ(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kName), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(kSentinel);
    HANDLE again = Create(1, 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(CountOf(again), 1);
}

TEST_F(SemaphoreTest, HandlesHaveTheirRights) {
    ASSERT_NE(Create(1, 2), nullptr);
    HANDLE waitOnly = OpenSemaphoreA(SYNCHRONIZE, FALSE, kName);
    HANDLE releaseOnly = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, kName);
    ASSERT_NE(waitOnly, nullptr);
    ASSERT_NE(releaseOnly, nullptr);

    SetLastError(kSentinel);
    EXPECT_FALSE(ReleaseSemaphore(waitOnly, 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(kSentinel);
    EXPECT_EQ(WaitForSingleObject(releaseOnly, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    EXPECT_EQ(WaitForSingleObject(waitOnly, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseSemaphore(releaseOnly, 1, nullptr));
    EXPECT_TRUE(CloseHandle(waitOnly));
    EXPECT_TRUE(CloseHandle(releaseOnly));
}

TEST_F(SemaphoreTest, HandlesOfOtherKindsAreRefused) {
    HANDLE handle = Create(1, 1);
    ASSERT_NE(handle, nullptr);
    HCRYPTPROV prov = 0;
    ASSERT_TRUE(
        CryptAcquireContextA(&prov, nullptr, MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    HANDLE provider = reinterpret_cast<HANDLE>(prov);
    HANDLE closed = CreateSemaphoreA(nullptr, 1, 1, "closed");
    ASSERT_TRUE(CloseHandle(closed));

    for (HANDLE bad : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, provider, closed,
                       reinterpret_cast<HANDLE>(reinterpret_cast<uintptr_t>(handle) + 1)}) {
        SCOPED_TRACE(bad);
        SetLastError(kSentinel);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(kSentinel);
        EXPECT_FALSE(ReleaseSemaphore(bad, 1, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        SetLastError(kSentinel);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    // A semaphore handle is no provider either; both still work.
    SetLastError(kSentinel);
    EXPECT_FALSE(CryptReleaseContext(reinterpret_cast<HCRYPTPROV>(handle), 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CryptReleaseContext(prov, 0));
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
}

TEST_F(SemaphoreTest, TwoMachineStoresHaveTheirOwnSemaphores) {
    HANDLE first = Create(1, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    std::string other = root() + "/other";
    setenv("KVWIN_MACHINE", other.c_str(), 1);
    SetLastError(kSentinel);
    HANDLE second = Create(1, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseSemaphore(second, 1, nullptr));
    // The first store's semaphore is still taken.
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(first, 1, nullptr));
}

TEST_F(SemaphoreTest, ANullAccessListLetsEveryAccountUseIt) {
    SECURITY_DESCRIPTOR sd;
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
    EXPECT_EQ(sd.Control & SE_DACL_PRESENT, SE_DACL_PRESENT);
    EXPECT_EQ(sd.Dacl, nullptr);
    SECURITY_ATTRIBUTES sa = {sizeof(sa), &sd, TRUE};
    HANDLE handle = CreateSemaphoreA(&sa, 1, 1, kName);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);

    if (geteuid() != 0)
        GTEST_SKIP() << "another account needs root to switch to";
    // The fixture's folder is private to its owner; the store inside may be
    // reached by anyone, as a machine's is.
    ASSERT_EQ(chmod(root().c_str(), 0755), 0);
    pid_t child = StartChild([] {
        constexpr uid_t kNobody = 65534;
        if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0)
            return 1;
        HANDLE mine = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kName);
        if (mine == nullptr)
            return 2;
        if (!ReleaseSemaphore(mine, 1, nullptr))
            return 3;
        if (WaitForSingleObject(mine, kPatientWait) != WAIT_OBJECT_0)
            return 4;
        return CloseHandle(mine) ? 0 : 5;
    });
    EXPECT_EQ(WaitChild(child), 0);
    // The other account took the count it gave back: none is left.
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseSemaphore(handle, 1, nullptr));
    EXPECT_TRUE(CloseHandle(handle));
}

TEST_F(SemaphoreTest, SecurityDescriptorsAreChecked) {
    SECURITY_DESCRIPTOR sd;
    SetLastError(kSentinel);
    EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
    std::memset(&sd, 0, sizeof(sd));
    SetLastError(kSentinel);
    EXPECT_FALSE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
    SECURITY_ATTRIBUTES sa = {sizeof(sa), &sd, FALSE};
    SetLastError(kSentinel);
    EXPECT_EQ(CreateSemaphoreA(&sa, 1, 1, kName), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);

    // Absent, then present and defaulted.
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ACL acl = {};
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, &acl, TRUE));
    EXPECT_EQ(sd.Control, SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    EXPECT_EQ(sd.Dacl, &acl);
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, FALSE, &acl, TRUE));
    EXPECT_EQ(sd.Control, 0);
    EXPECT_EQ(sd.Dacl, nullptr);
}

TEST_F(SemaphoreTest, AnyProcessMayReleaseIt) {
    HANDLE handle = Create(0, 1);
    ASSERT_NE(handle, nullptr);
    pid_t child = StartChild([] {
        HANDLE mine = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, kName);
        return mine != nullptr && ReleaseSemaphore(mine, 1, nullptr) && CloseHandle(mine) ? 0 : 1;
    });
    ASSERT_EQ(WaitChild(child), 0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
}

// A child that creates the semaphore, takes it, tells the parent and waits
// for a message: 'r' to release and close, anything else (or none) to end
// holding it.
pid_t StartHolder(Pipe& toChild, Pipe& toParent, bool closeWhenDone = true) {
    pid_t child = StartChild([&] {
        toChild.CloseWrite();
        toParent.CloseRead();
        HANDLE mine = CreateSemaphoreA(nullptr, 1, 1, kName);
        if (mine == nullptr || WaitForSingleObject(mine, 0) != WAIT_OBJECT_0)
            return 1;
        toParent.Send('h');
        if (toChild.Receive() != 'r')
            return 2; // ends still holding it, without closing the handle
        if (!ReleaseSemaphore(mine, 1, nullptr) || !CloseHandle(mine))
            return 3;
        toParent.Send('d');
        return 0;
    });
    toChild.CloseRead();
    toParent.CloseWrite();
    return child;
}

TEST_F(SemaphoreTest, AWaiterTimesOutWhileAnotherProcessHoldsIt) {
    HANDLE handle = Create(1, 1);
    ASSERT_NE(handle, nullptr);
    Pipe toChild, toParent;
    pid_t child = StartHolder(toChild, toParent);
    ASSERT_EQ(toParent.Receive(), 'h');

    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(handle, 50), WAIT_TIMEOUT);
    // The seam shortens the product's long time-out.
    setenv(kMaxWaitEnv, "50", 1);
    EXPECT_EQ(WaitForSingleObject(handle, 60000), WAIT_TIMEOUT);
    unsetenv(kMaxWaitEnv);

    toChild.Send('r');
    EXPECT_EQ(toParent.Receive(), 'd');
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_OBJECT_0);
    // The timed-out waits took nothing: the count was 1 and is 0 now.
    EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
}

TEST_F(SemaphoreTest, AWaiterGetsItWhenTheHolderReleases) {
    HANDLE handle = Create(1, 1);
    ASSERT_NE(handle, nullptr);
    Pipe toChild, toParent;
    pid_t child = StartHolder(toChild, toParent);
    ASSERT_EQ(toParent.Receive(), 'h');
    // Released while this process waits: the waiter wakes.
    pid_t releaser = StartChild([&] {
        toChild.Send('r');
        return 0;
    });
    EXPECT_EQ(WaitForSingleObject(handle, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitChild(releaser), 0);
    EXPECT_EQ(WaitChild(child), 0);
    EXPECT_TRUE(ReleaseSemaphore(handle, 1, nullptr));
}

// How a holder ends without releasing, and who is there when it does.
struct EndedHolder {
    const char* what;
    bool kill;            // SIGKILL, or an exit without closing the handle
    bool reap;            // reaped before the next wait, or still a zombie
    bool parentHasHandle; // the semaphore outlives the holder
    bool waiterInOtherProcess;
};

TEST_F(SemaphoreTest, AHolderThatEndsGivesItsCountBack) {
    const std::vector<EndedHolder> rows = {
        {"killed, reaped, semaphore kept open", true, true, true, false},
        {"killed, a zombie, semaphore kept open", true, false, true, false},
        {"killed while another process waits", true, false, true, true},
        {"exited holding it", false, true, true, false},
        {"killed, its last handle gone", true, true, false, false},
    };
    for (const EndedHolder& row : rows) {
        SCOPED_TRACE(row.what);
        HANDLE handle = nullptr;
        if (row.parentHasHandle) {
            handle = CreateSemaphoreA(nullptr, 1, 1, kName);
            ASSERT_NE(handle, nullptr);
        }
        Pipe toChild, toParent;
        pid_t holder = StartHolder(toChild, toParent);
        ASSERT_EQ(toParent.Receive(), 'h');
        pid_t waiter = -1;
        Pipe waiting;
        if (row.waiterInOtherProcess) {
            waiter = StartChild([&] {
                waiting.CloseRead();
                HANDLE mine = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kName);
                if (mine == nullptr)
                    return 1;
                waiting.Send();
                if (WaitForSingleObject(mine, kPatientWait) != WAIT_OBJECT_0)
                    return 2;
                return ReleaseSemaphore(mine, 1, nullptr) && CloseHandle(mine) ? 0 : 3;
            });
            waiting.CloseWrite();
            ASSERT_EQ(waiting.Receive(), 'x');
        }
        if (row.kill) {
            kill(holder, SIGKILL);
        } else {
            toChild.Send('e');
        }
        if (row.reap)
            EXPECT_EQ(WaitChild(holder), row.kill ? 128 + SIGKILL : 2);
        if (waiter > 0)
            EXPECT_EQ(WaitChild(waiter), 0);

        if (!row.parentHasHandle) {
            // Nobody had it open any more: it is created afresh.
            SetLastError(kSentinel);
            handle = CreateSemaphoreA(nullptr, 1, 1, kName);
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        }
        // Semaphores have no abandoned state: the wait succeeds plainly.
        EXPECT_EQ(WaitForSingleObject(handle, kPatientWait), WAIT_OBJECT_0);
        // One count, taken now: none is left, and releasing restores it.
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_TIMEOUT);
        LONG previous = -1;
        EXPECT_TRUE(ReleaseSemaphore(handle, 1, &previous));
        EXPECT_EQ(previous, 0);
        EXPECT_TRUE(CloseHandle(handle));
        if (!row.reap)
            WaitChild(holder);
    }
}

TEST_F(SemaphoreTest, ClosingAHandleGivesNothingBack) {
    HANDLE handle = Create(2, 2);
    ASSERT_NE(handle, nullptr);
    HANDLE other = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, kName);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(CloseHandle(other));
    EXPECT_EQ(CountOf(handle), 1);
}

// Sixteen processes take turns; each checks while it holds a count that no
// more than `maximum` processes hold one, through marker folders that only
// one process can create.
TEST_F(SemaphoreTest, SixteenProcessesTakeTurns) {
    constexpr int kProcesses = 16;
    constexpr int kRounds = 40;
    for (LONG maximum : {1, 3}) {
        SCOPED_TRACE(maximum);
        HANDLE handle = CreateSemaphoreA(nullptr, maximum, maximum, kName);
        ASSERT_NE(handle, nullptr);
        std::string markers = root() + "/markers";
        ASSERT_EQ(mkdir(markers.c_str(), 0700), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            children.push_back(StartChild([&] {
                for (int round = 0; round < kRounds; ++round) {
                    HANDLE mine = CreateSemaphoreA(nullptr, maximum, maximum, kName);
                    if (mine == nullptr)
                        return 1;
                    if (WaitForSingleObject(mine, kPatientWait) != WAIT_OBJECT_0)
                        return 2;
                    std::string slot;
                    for (LONG s = 0; s < maximum && slot.empty(); ++s) {
                        std::string path = markers + "/" + std::to_string(s);
                        if (mkdir(path.c_str(), 0700) == 0)
                            slot = path;
                    }
                    if (slot.empty())
                        return 3; // more holders than the maximum
                    rmdir(slot.c_str());
                    if (!ReleaseSemaphore(mine, 1, nullptr) || !CloseHandle(mine))
                        return 4;
                }
                return 0;
            }));
        }
        for (pid_t child : children)
            EXPECT_EQ(WaitChild(child), 0);
        EXPECT_EQ(CountOf(handle), maximum);
        EXPECT_TRUE(CloseHandle(handle));
        rmdir(markers.c_str());
    }
}

// The record file may be written by every account; a damaged one is
// refused, never read past its end, and made anew once no handle is open.
TEST_F(SemaphoreTest, ADamagedRecordIsRefused) {
    struct Damage {
        const char* what;
        std::string bytes;
    };
    auto header = [](uint32_t magic, int32_t maximum, int32_t count, uint32_t claims) {
        std::string bytes(16, '\0');
        std::memcpy(bytes.data(), &magic, 4);
        std::memcpy(bytes.data() + 4, &maximum, 4);
        std::memcpy(bytes.data() + 8, &count, 4);
        std::memcpy(bytes.data() + 12, &claims, 4);
        return bytes;
    };
    constexpr uint32_t kMagic = 0x3153564b;
    const std::vector<Damage> damages = {
        {"empty", ""},
        {"cut short", header(kMagic, 1, 1, 0).substr(0, 7)},
        {"another magic", header(0x12345678, 1, 1, 0)},
        {"count above maximum", header(kMagic, 1, 2, 0)},
        {"negative count", header(kMagic, 1, -1, 0)},
        {"maximum 0", header(kMagic, 0, 0, 0)},
        {"more claims than the file holds", header(kMagic, 1, 1, 3)},
        {"more claims than a record may have", header(kMagic, 1, 1, 100000)},
    };
    const std::string record = store() + "/semaphores/" + kName;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        HANDLE handle = CreateSemaphoreA(nullptr, 1, 1, kName);
        ASSERT_NE(handle, nullptr);
        FILE* file = std::fopen(record.c_str(), "r+b");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(ftruncate(fileno(file), 0), 0);
        std::fwrite(damage.bytes.data(), 1, damage.bytes.size(), file);
        std::fclose(file);

        SetLastError(kSentinel);
        EXPECT_EQ(WaitForSingleObject(handle, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
        SetLastError(kSentinel);
        EXPECT_FALSE(ReleaseSemaphore(handle, 1, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
        SetLastError(kSentinel);
        EXPECT_EQ(CreateSemaphoreA(nullptr, 1, 1, kName), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
        EXPECT_TRUE(CloseHandle(handle));

        // No handle open: the semaphore starts afresh.
        handle = CreateSemaphoreA(nullptr, 1, 1, kName);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(CountOf(handle), 1);
        EXPECT_TRUE(CloseHandle(handle));
    }
}

// Threads of one process, each with its own handle or all sharing one, are
// kept apart as processes are.
TEST_F(SemaphoreTest, ThreadsOfOneProcessTakeTurns) {
    constexpr int kThreads = 6;
    constexpr int kRounds = 100;
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one shared handle" : "a handle each");
        HANDLE common = CreateSemaphoreA(nullptr, 1, 1, kName);
        ASSERT_NE(common, nullptr);
        std::atomic<int> holders{0};
        std::atomic<int> faults{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                HANDLE mine = shared ? common : CreateSemaphoreA(nullptr, 1, 1, kName);
                for (int round = 0; round < kRounds; ++round) {
                    if (WaitForSingleObject(mine, kPatientWait) != WAIT_OBJECT_0) {
                        ++faults;
                        break;
                    }
                    if (++holders != 1)
                        ++faults;
                    --holders;
                    if (!ReleaseSemaphore(mine, 1, nullptr))
                        ++faults;
                }
                if (!shared)
                    CloseHandle(mine);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(faults.load(), 0);
        EXPECT_EQ(CountOf(common), 1);
        EXPECT_TRUE(CloseHandle(common));
    }
}

TEST_F(SemaphoreTest, TheSeamFailsTheListedCalls) {
    HANDLE handle = Create(1, 1);
    ASSERT_NE(handle, nullptr);
    struct Row {
        const char* setting;
        DWORD code;
        std::function<bool()> failed;
    };
    const std::vector<Row> rows = {
        {"CreateSemaphoreA", ERROR_GEN_FAILURE,
         [] { return CreateSemaphoreA(nullptr, 1, 1, "x") == nullptr; }},
        {"OpenSemaphoreA=5", ERROR_ACCESS_DENIED,
         [] { return OpenSemaphoreA(SYNCHRONIZE, FALSE, kName) == nullptr; }},
        {"WaitForSingleObject=6", ERROR_INVALID_HANDLE,
         [&] { return WaitForSingleObject(handle, 0) == WAIT_FAILED; }},
        {"CloseHandle,ReleaseSemaphore=12a", 0x12a,
         [&] { return !ReleaseSemaphore(handle, 1, nullptr); }},
        {"ReleaseSemaphore,CloseHandle", ERROR_GEN_FAILURE, [&] { return !CloseHandle(handle); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        setenv(kSyncFailEnv, row.setting, 1);
        SetLastError(kSentinel);
        EXPECT_TRUE(row.failed());
        EXPECT_EQ(GetLastError(), row.code);
        unsetenv(kSyncFailEnv);
    }
    // Nothing changed: the count is still 1 and the handle open.
    EXPECT_EQ(CountOf(handle), 1);
}

} // namespace
} // namespace kvwin::test
