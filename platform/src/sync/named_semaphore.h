// A named semaphore of the machine, as one handle of this process sees it.
//
// Each semaphore has a record file in the machine store (folder semaphores)
// that holds its state, and a POSIX named semaphore that wakes waiters when
// the count rises. Open file description locks on the record file do the
// rest, and the kernel drops them when a process ends, however it ends:
// - the guard lock (a write lock) serialises every change of the record;
// - every handle holds a read lock, the lifetime lock, while it is open. A
//   process that can take the lifetime lock as a write lock knows that no
//   handle is open anywhere: the semaphore does not exist (as on Windows,
//   where it ends with its last handle) and is created afresh.
// A count that a process took and did not give back before it ended
// (killed, or exited without closing its handle) is returned to the count
// by the next process that looks at the record. Waiters look at least every
// kRecoveryPollMs, so correctness never rests on a wake-up arriving.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore.h>
#include <string>

#include "handles/handle_table.h"
#include <windef.h>

namespace kvwin {

inline constexpr unsigned kRecoveryPollMs = 100;

class NamedSemaphore : public handles::HandleObject {
  public:
    // Opens the semaphore `name`, or with `create` creates it with the given
    // counts when it does not exist (*existed tells which). ERROR_SUCCESS or
    // the Windows error.
    static DWORD Open(const char* name, bool create, LONG initial, LONG maximum, DWORD access,
                      std::shared_ptr<NamedSemaphore>* result, bool* existed);
    ~NamedSemaphore() override;

    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // WAIT_OBJECT_0 or WAIT_TIMEOUT; WAIT_FAILED with *error set.
    DWORD Wait(DWORD timeout, DWORD* error);
    DWORD Release(LONG count, LONG* previous);
    // Forgets the counts this handle took: as on Windows, closing a handle
    // gives nothing back.
    void Close();

  private:
    NamedSemaphore(int fd, sem_t* wake, std::string wakeName, DWORD access);

    // Takes one count when there is one; ERROR_SUCCESS or the error.
    DWORD TryTake(bool* taken);

    const int fd_;
    sem_t* const wake_;
    const std::string wakeName_;
    const DWORD access_;
    const uint64_t handleId_;
    // Threads of this process that share the handle share its locks too;
    // this keeps them apart.
    std::mutex lock_;
};

} // namespace kvwin
