// Test support for the named semaphores that guard encryption: a handle of
// the test's own that tells whether the one count is free, and another
// process that holds the count until the test lets it go.
#pragma once

#include <sys/types.h>

#include <handleapi.h>
#include <synchapi.h>

#include "child_process.h"

namespace kvhelper::test {

// A handle of the test's own on the semaphore, which keeps it in being and
// tells whether its one count is free.
class Observer {
  public:
    explicit Observer(const char* name) : handle_(CreateSemaphoreA(nullptr, 1, 1, name)) {}
    ~Observer() {
        if (handle_)
            CloseHandle(handle_);
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    bool valid() const { return handle_ != nullptr; }
    // True when the count is 1; it is given back at once.
    bool CountIsFree() {
        if (WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0)
            return false;
        ReleaseSemaphore(handle_, 1, nullptr);
        return true;
    }

  private:
    HANDLE handle_;
};

// A child process that takes the count of the semaphore `name`, sends on
// `held` once it has it, and gives it back and ends (status 0) when it
// receives on `done`; status 1 when it could not take the count. The
// caller's ends of the two pipes are left open.
inline pid_t StartSemaphoreHolder(const char* name, kvwin::test::Pipe& held,
                                  kvwin::test::Pipe& done) {
    const pid_t child = kvwin::test::StartChild([&] {
        held.CloseRead();
        done.CloseWrite();
        HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, name);
        if (semaphore == nullptr || WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0)
            return 1;
        held.Send();
        done.Receive();
        ReleaseSemaphore(semaphore, 1, nullptr);
        CloseHandle(semaphore);
        return 0;
    });
    held.CloseWrite();
    done.CloseRead();
    return child;
}

} // namespace kvhelper::test
