// NamedSemaphore over the platform's named semaphores. The handle is made
// inheritable and the semaphore open to every account, so that the web
// server's processes under any account share it.
#include "named_semaphore.h"

#include <cstring>

#include <errhandlingapi.h>
#include <handleapi.h>
#include <minwinbase.h>
#include <securitybaseapi.h>
#include <synchapi.h>

namespace kvhelper {

NamedSemaphore::NamedSemaphore(const char* name) {
    const size_t length = name ? strnlen(name, kMaxNameChars) : 0;
    std::memcpy(name_, name ? name : "", length);
    name_[length] = '\0';
}

NamedSemaphore::~NamedSemaphore() {
    DWORD ignored = 0;
    KVReleaseSemaphore(&ignored);
}

bool NamedSemaphore::KVClaimSemaphore(DWORD timeoutMs, DWORD* errorCode, bool* timedOut) {
    *errorCode = 0;
    *timedOut = false;
    if (handle_ != nullptr)
        return true;

    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE)) {
        *errorCode = GetLastError();
        return false;
    }
    SECURITY_ATTRIBUTES attributes;
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = &descriptor;
    attributes.bInheritHandle = TRUE;

    HANDLE handle = CreateSemaphoreA(&attributes, initialCount_, maximumCount_, name_);
    if (handle == nullptr) {
        *errorCode = GetLastError();
        return false;
    }
    const DWORD outcome = WaitForSingleObject(handle, timeoutMs);
    if (outcome == WAIT_OBJECT_0) {
        handle_ = handle;
        return true;
    }
    if (outcome == WAIT_TIMEOUT)
        *timedOut = true;
    else if (outcome == WAIT_FAILED)
        *errorCode = GetLastError();
    CloseHandle(handle);
    return false;
}

bool NamedSemaphore::KVReleaseSemaphore(DWORD* errorCode) {
    *errorCode = 0;
    if (handle_ == nullptr)
        return true;
    bool released = ReleaseSemaphore(handle_, 1, nullptr) != FALSE;
    if (!released)
        *errorCode = GetLastError();
    CloseHandle(handle_);
    handle_ = nullptr;
    return released;
}

} // namespace kvhelper
