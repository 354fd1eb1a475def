// NamedSemaphore: claiming and releasing, a claim that times out or fails
// (which must never give back a count it did not take), the destructor's
// release, names cut to 79 characters, and a holder in another process.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <handleapi.h>
#include <kvwin/test_seams.h>
#include <synchapi.h>

#include "child_process.h"
#include "machine_fixture.h"
#include "named_semaphore.h"
#include "scoped_env.h"
#include "semaphore_test_util.h"

namespace {

using kvhelper::NamedSemaphore;
using kvhelper::test::Observer;
using kvhelper::test::ScopedEnv;
using kvwin::test::MachineTest;
using kvwin::test::Pipe;
using kvwin::test::StartChild;
using kvwin::test::WaitChild;

constexpr const char* kName = "DALVORNKV4_ENCRYPT";

struct Claim {
    bool held;
    DWORD error;
    bool timedOut;
};

Claim ClaimOf(NamedSemaphore& semaphore, DWORD timeoutMs) {
    Claim claim{false, 0xdeadbeef, true};
    claim.held = semaphore.KVClaimSemaphore(timeoutMs, &claim.error, &claim.timedOut);
    return claim;
}

class NamedSemaphoreTest : public MachineTest {};

TEST_F(NamedSemaphoreTest, ClaimHoldAndRelease) {
    Observer observer(kName);
    ASSERT_TRUE(observer.valid());
    NamedSemaphore first(kName);
    Claim claim = ClaimOf(first, 0);
    EXPECT_TRUE(claim.held);
    EXPECT_EQ(claim.error, 0u);
    EXPECT_FALSE(claim.timedOut);
    EXPECT_FALSE(observer.CountIsFree());
    // Claiming again while holding takes no second count.
    EXPECT_TRUE(ClaimOf(first, 0).held);

    DWORD error = 0xdeadbeef;
    EXPECT_TRUE(first.KVReleaseSemaphore(&error));
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(observer.CountIsFree());
    // Nothing held: nothing to give back, and no failure.
    error = 0xdeadbeef;
    EXPECT_TRUE(first.KVReleaseSemaphore(&error));
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(observer.CountIsFree());
}

TEST_F(NamedSemaphoreTest, TimedOutClaimGivesNothingBack) {
    Observer observer(kName);
    NamedSemaphore holder(kName);
    ASSERT_TRUE(ClaimOf(holder, 0).held);
    {
        NamedSemaphore waiter(kName);
        Claim claim = ClaimOf(waiter, 20);
        EXPECT_FALSE(claim.held);
        EXPECT_TRUE(claim.timedOut);
        EXPECT_EQ(claim.error, 0u);
        DWORD error = 0xdeadbeef;
        EXPECT_TRUE(waiter.KVReleaseSemaphore(&error));
        EXPECT_EQ(error, 0u);
    }
    // Neither the release nor the destructor of the waiter freed the count
    // that the holder has.
    EXPECT_FALSE(observer.CountIsFree());
    DWORD error = 0;
    EXPECT_TRUE(holder.KVReleaseSemaphore(&error));
    EXPECT_TRUE(observer.CountIsFree());
}

TEST_F(NamedSemaphoreTest, DestructorReleasesWhatItHolds) {
    Observer observer(kName);
    {
        NamedSemaphore semaphore(kName);
        ASSERT_TRUE(ClaimOf(semaphore, 0).held);
        EXPECT_FALSE(observer.CountIsFree());
    }
    EXPECT_TRUE(observer.CountIsFree());
}

TEST_F(NamedSemaphoreTest, NameIsCutTo79Characters) {
    const std::string longName(100, 'N');
    const std::string cut(79, 'N');
    NamedSemaphore semaphore(longName.c_str());
    EXPECT_EQ(semaphore.name(), cut);
    ASSERT_TRUE(ClaimOf(semaphore, 0).held);
    Observer observer(cut.c_str());
    ASSERT_TRUE(observer.valid());
    EXPECT_FALSE(observer.CountIsFree());
    EXPECT_EQ(NamedSemaphore("short").name(), std::string("short"));
}

TEST_F(NamedSemaphoreTest, FailingStepsGiveTheirCodes) {
    struct Case {
        const char* label;
        const char* syncFail;
        DWORD claimError; // 0: the claim succeeds
        DWORD releaseError;
    } cases[] = {
        {"semaphore not created", "CreateSemaphoreA=5", ERROR_ACCESS_DENIED, 0},
        {"wait failed", "WaitForSingleObject", ERROR_GEN_FAILURE, 0},
        {"release failed", "ReleaseSemaphore=12a", 0, ERROR_TOO_MANY_POSTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Observer observer(kName);
        NamedSemaphore semaphore(kName);
        Claim claim{};
        DWORD releaseError = 0xdeadbeef;
        bool released = false;
        {
            ScopedEnv fail(kvwin::kSyncFailEnv, c.syncFail);
            claim = ClaimOf(semaphore, 0);
            released = semaphore.KVReleaseSemaphore(&releaseError);
        }
        EXPECT_EQ(claim.held, c.claimError == 0);
        EXPECT_EQ(claim.error, c.claimError);
        EXPECT_FALSE(claim.timedOut);
        EXPECT_EQ(released, c.releaseError == 0);
        EXPECT_EQ(releaseError, c.releaseError);
        // A failed claim took nothing; a failed release left its count
        // taken, as the platform keeps it.
        EXPECT_EQ(observer.CountIsFree(), c.releaseError == 0);
    }
}

TEST_F(NamedSemaphoreTest, HolderInAnotherProcess) {
    Pipe held, done;
    pid_t child = StartChild([&] {
        held.CloseRead();
        done.CloseWrite();
        NamedSemaphore semaphore(kName);
        DWORD error = 0;
        bool timedOut = false;
        if (!semaphore.KVClaimSemaphore(0, &error, &timedOut))
            return 1;
        held.Send();
        done.Receive();
        return 0;
    });
    held.CloseWrite();
    done.CloseRead();
    ASSERT_EQ(held.Receive(), 'x');

    NamedSemaphore waiter(kName);
    Claim claim = ClaimOf(waiter, 50);
    EXPECT_FALSE(claim.held);
    EXPECT_TRUE(claim.timedOut);

    // The holder ends without releasing (its destructor never runs): the
    // next claim recovers the count.
    kill(child, SIGKILL);
    EXPECT_EQ(WaitChild(child), 128 + SIGKILL);
    claim = ClaimOf(waiter, 20000);
    EXPECT_TRUE(claim.held);
    EXPECT_EQ(claim.error, 0u);
}

} // namespace
