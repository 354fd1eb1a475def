// The per-thread record as callers see it through the last error: every
// thread starts with ERROR_SUCCESS and keeps its own value while others set
// theirs at the same time, and a value survives the thread's own successful
// platform calls.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "machine_fixture.h"
#include <errhandlingapi.h>
#include <winreg.h>

namespace {

using kvwin::test::kSentinel;

TEST(ThreadStateTest, EveryThreadHasALastErrorOfItsOwn) {
    constexpr int kThreads = 8;
    SetLastError(kSentinel);
    std::vector<DWORD> atStart(kThreads, kSentinel);
    std::vector<DWORD> atEnd(kThreads, kSentinel);
    // All threads set their value before any of them reads it back.
    std::latch allSet(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            atStart[t] = GetLastError();
            SetLastError(1000 + t);
            allSet.arrive_and_wait();
            atEnd[t] = GetLastError();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(atStart[t], ERROR_SUCCESS);
        EXPECT_EQ(atEnd[t], static_cast<DWORD>(1000 + t));
    }
    EXPECT_EQ(GetLastError(), kSentinel);

    // A thread that starts after the others ended starts clean.
    DWORD later = kSentinel;
    std::thread([&] { later = GetLastError(); }).join();
    EXPECT_EQ(later, ERROR_SUCCESS);
}

class ThreadStateMachineTest : public kvwin::test::MachineTest {};

TEST_F(ThreadStateMachineTest, SuccessfulCallsLeaveTheLastErrorAlone) {
    SetLastError(kSentinel);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Kept", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), kSentinel);
}

} // namespace
