// NamedSemaphore: one machine-wide semaphore with a count of 1, claimed and
// released by one call of the encryption methods, so that across all
// processes of the machine only one call of a direction works with its key
// container at a time. Every account may open it (a null access list).
#pragma once

#include <windef.h>

namespace kvhelper {

class NamedSemaphore {
  public:
    // Names longer than kMaxNameChars are cut to that length.
    static constexpr size_t kMaxNameChars = 79;

    explicit NamedSemaphore(const char* name);
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;
    // Releases the semaphore when this object still holds it.
    virtual ~NamedSemaphore();

    // Creates the semaphore or opens it, and waits up to `timeoutMs` for
    // it. True when it is now held. Otherwise *errorCode holds the failing
    // step's error (0 when none) and *timedOut tells a wait that ran out.
    // An object that holds the semaphore already answers true at once.
    bool KVClaimSemaphore(DWORD timeoutMs, DWORD* errorCode, bool* timedOut);

    // Gives the semaphore back and closes the handle; with nothing held it
    // does nothing. False, with *errorCode, when the release failed.
    bool KVReleaseSemaphore(DWORD* errorCode);

    const char* name() const { return name_; }

  private:
    // Open exactly while the semaphore is held: a claim that does not get
    // it closes the handle at once, so that nothing can release a count
    // that this object never took.
    HANDLE handle_ = nullptr;
    LONG initialCount_ = 1;
    LONG maximumCount_ = 1;
    char name_[kMaxNameChars + 1];
};

} // namespace kvhelper
