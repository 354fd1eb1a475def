// Named semaphores on a record file, open file description locks and a
// POSIX named semaphore for wake-ups (see named_semaphore.h).
#include "sync/named_semaphore.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nettle/sha2.h>

#include "host/host_paths.h"
#include "seam/failure_seam.h"
#include "sync/semaphore_record.h"
#include "sync/store_objects.h"
#include <errhandlingapi.h>
#include <synchapi.h>

namespace kvwin {

namespace {

constexpr const char* kSemaphoreFolder = "semaphores";
constexpr const char* kGlobalPrefix = "Global\\";
constexpr const char* kLocalPrefix = "Local\\";
// Lock bytes far past the record's data.
constexpr off_t kGuardByte = off_t{1} << 30;
constexpr off_t kLifetimeByte = kGuardByte + 1;
// Wake-ups that may wait unclaimed; more would only wake waiters for nothing.
constexpr int kMaxWakeTokens = 64;

std::atomic<uint64_t> nextHandleId{1};

int SetLock(int fd, short type, off_t offset, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// The guard lock for one change of the record.
class RecordGuard {
  public:
    explicit RecordGuard(int fd) : fd_(fd), error_(SetLock(fd, F_WRLCK, kGuardByte, true)) {}
    ~RecordGuard() {
        if (error_ == 0)
            SetLock(fd_, F_UNLCK, kGuardByte, false);
    }
    DWORD error() const { return error_ == 0 ? ERROR_SUCCESS : StoreObjectError(error_); }

  private:
    int fd_;
    int error_;
};

// The name without a Global\ or Local\ prefix (one namespace per machine);
// ERROR_SUCCESS or why the name is refused.
DWORD ObjectName(const char* given, std::string* name) {
    if (given == nullptr || *given == '\0')
        return ERROR_INVALID_PARAMETER;
    std::string text = given;
    if (text.size() > MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    for (const char* prefix : {kGlobalPrefix, kLocalPrefix}) {
        if (text.rfind(prefix, 0) == 0) {
            text.erase(0, std::strlen(prefix));
            break;
        }
    }
    if (text.empty())
        return ERROR_INVALID_PARAMETER;
    if (text.find('\\') != std::string::npos)
        return ERROR_PATH_NOT_FOUND;
    *name = text;
    return ERROR_SUCCESS;
}

// The POSIX name of the wake-up semaphore: the store's folder in it too, so
// that two machine stores on one host never share one.
std::string WakeName(const std::string& folder, const std::string& fileName) {
    char resolved[PATH_MAX];
    std::string where = realpath(folder.c_str(), resolved) ? resolved : folder;
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, where.size(), reinterpret_cast<const uint8_t*>(where.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof(digest), digest);
    char hash[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(hash + 2 * i, 3, "%02x", digest[i]);
    return std::string("/kvwin.") + hash + "." + fileName;
}

// Opens (creating when missing) the wake-up semaphore so that every account
// may use it: glibc keeps it as /dev/shm/sem.NAME, whose mode is set here
// rather than through the process's umask.
sem_t* OpenWakeSemaphore(const std::string& name) {
    sem_t* wake = sem_open(name.c_str(), O_CREAT | O_EXCL, 0666, 0);
    if (wake != SEM_FAILED) {
        chmod(("/dev/shm/sem." + name.substr(1)).c_str(), 0666);
        return wake;
    }
    if (errno != EEXIST)
        return SEM_FAILED;
    return sem_open(name.c_str(), O_CREAT, 0666, 0);
}

int OpenRecord(const std::string& path, bool create) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 0777) != 0666)
        fchmod(fd, 0666);
    return fd;
}

void DrainWakeTokens(sem_t* wake) {
    while (sem_trywait(wake) == 0) {
    }
}

void PostWakeTokens(sem_t* wake, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        int value = 0;
        if (sem_getvalue(wake, &value) == 0 && value >= kMaxWakeTokens)
            return;
        sem_post(wake);
    }
}

timespec MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

timespec AddMilliseconds(timespec at, uint64_t ms) {
    at.tv_sec += static_cast<time_t>(ms / 1000);
    at.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (at.tv_nsec >= 1000000000L) {
        at.tv_sec += 1;
        at.tv_nsec -= 1000000000L;
    }
    return at;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool HasAccess(DWORD granted, DWORD needed) {
    constexpr DWORD kGenericAll = 0x10000000;
    return (granted & needed) == needed || (granted & kGenericAll) != 0;
}

} // namespace

DWORD NamedSemaphore::Open(const char* given, bool create, LONG initial, LONG maximum, DWORD access,
                           std::shared_ptr<NamedSemaphore>* result, bool* existed) {
    std::string name;
    if (DWORD err = ObjectName(given, &name))
        return err;
    std::string folder = SharedStoreFolder(kSemaphoreFolder);
    if (create) {
        if (DWORD err = EnsureSharedStoreFolder(kSemaphoreFolder, &folder))
            return err;
    }
    std::string fileName = StoreObjectFileName(name);
    int fd = OpenRecord(folder + "/" + fileName, create);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : StoreObjectError(errno);
    // Until the handle is made, `record` owns fd: closing it drops every
    // lock taken below.
    struct Record {
        int fd;
        ~Record() {
            if (fd >= 0)
                close(fd);
        }
    } record{fd};

    // Everything up to the lifetime lock happens under the guard, so that
    // the last handle's CloseHandle (which removes the wake-up semaphore)
    // never runs in between.
    RecordGuard guard(fd);
    if (DWORD err = guard.error())
        return err;
    const bool fresh = SetLock(fd, F_WRLCK, kLifetimeByte, false) == 0;
    if (fresh && !create)
        return ERROR_FILE_NOT_FOUND;
    if (!fresh) {
        SemaphoreState state;
        if (!ReadSemaphoreState(fd, &state))
            return ERROR_GEN_FAILURE;
    }
    std::string wakeName = WakeName(folder, fileName);
    sem_t* wake = OpenWakeSemaphore(wakeName);
    if (wake == SEM_FAILED)
        return StoreObjectError(errno);
    if (fresh) {
        SemaphoreState state;
        state.maximum = maximum;
        state.count = initial;
        if (!WriteSemaphoreState(fd, state)) {
            sem_close(wake);
            return ERROR_WRITE_FAULT;
        }
        DrainWakeTokens(wake);
    }
    // Open handles hold the lifetime lock for reading; no one holds it for
    // writing while this process has the guard.
    if (int err = SetLock(fd, F_RDLCK, kLifetimeByte, false)) {
        sem_close(wake);
        return StoreObjectError(err);
    }
    record.fd = -1;
    result->reset(new NamedSemaphore(fd, wake, std::move(wakeName), access));
    *existed = !fresh;
    return ERROR_SUCCESS;
}

NamedSemaphore::NamedSemaphore(int fd, sem_t* wake, std::string wakeName, DWORD access)
    : fd_(fd), wake_(wake), wakeName_(std::move(wakeName)), access_(access),
      handleId_(nextHandleId.fetch_add(1)) {}

NamedSemaphore::~NamedSemaphore() {
    sem_close(wake_);
    close(fd_); // drops the lifetime lock of this handle
}

DWORD NamedSemaphore::TryTake(bool* taken) {
    *taken = false;
    std::lock_guard<std::mutex> hold(lock_);
    RecordGuard guard(fd_);
    if (DWORD err = guard.error())
        return err;
    SemaphoreState state;
    if (!ReadSemaphoreState(fd_, &state))
        return ERROR_GEN_FAILURE;
    const bool recovered = RecoverEndedClaims(&state);
    bool changed = recovered;
    if (state.count > 0) {
        --state.count;
        AddClaim(&state, handleId_);
        changed = true;
        *taken = true;
    }
    if (changed && !WriteSemaphoreState(fd_, state)) {
        *taken = false;
        return ERROR_WRITE_FAULT;
    }
    // Counts returned from ended processes may be more than this one needs.
    if (recovered && state.count > 0)
        PostWakeTokens(wake_, state.count);
    return ERROR_SUCCESS;
}

DWORD NamedSemaphore::Wait(DWORD timeout, DWORD* error) {
    if (!HasAccess(access_, SYNCHRONIZE)) {
        *error = ERROR_ACCESS_DENIED;
        return WAIT_FAILED;
    }
    timeout = SeamWaitTimeout(timeout);
    const timespec deadline = AddMilliseconds(MonotonicNow(), timeout);
    for (;;) {
        bool taken = false;
        if (DWORD err = TryTake(&taken)) {
            *error = err;
            return WAIT_FAILED;
        }
        if (taken)
            return WAIT_OBJECT_0;
        timespec now = MonotonicNow();
        if (timeout == 0 || (timeout != INFINITE && !Before(now, deadline)))
            return WAIT_TIMEOUT;
        timespec wakeAt = AddMilliseconds(now, kRecoveryPollMs);
        if (timeout != INFINITE && Before(deadline, wakeAt))
            wakeAt = deadline;
        // A wake-up, a time-out or a signal: look at the record again.
        sem_clockwait(wake_, CLOCK_MONOTONIC, &wakeAt);
    }
}

DWORD NamedSemaphore::Release(LONG count, LONG* previous) {
    if (!HasAccess(access_, SEMAPHORE_MODIFY_STATE))
        return ERROR_ACCESS_DENIED;
    if (count <= 0)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> hold(lock_);
    RecordGuard guard(fd_);
    if (DWORD err = guard.error())
        return err;
    SemaphoreState state;
    if (!ReadSemaphoreState(fd_, &state))
        return ERROR_GEN_FAILURE;
    bool recovered = RecoverEndedClaims(&state);
    if (count > state.maximum - state.count) {
        if (recovered)
            WriteSemaphoreState(fd_, state);
        return ERROR_TOO_MANY_POSTS;
    }
    LONG before = state.count;
    state.count += count;
    DropClaims(&state, handleId_, count);
    if (!WriteSemaphoreState(fd_, state))
        return ERROR_WRITE_FAULT;
    if (previous != nullptr)
        *previous = before;
    PostWakeTokens(wake_, count);
    return ERROR_SUCCESS;
}

void NamedSemaphore::Close() {
    std::lock_guard<std::mutex> hold(lock_);
    RecordGuard guard(fd_);
    SemaphoreState state;
    if (guard.error() != ERROR_SUCCESS || !ReadSemaphoreState(fd_, &state))
        return;
    size_t claims = state.claims.size();
    DropHandleClaims(&state, handleId_);
    if (state.claims.size() != claims)
        WriteSemaphoreState(fd_, state);
    // The last handle anywhere: the semaphore ends, and its wake-up
    // semaphore is removed with it (the record file stays for the next).
    if (SetLock(fd_, F_WRLCK, kLifetimeByte, false) == 0) {
        sem_unlink(wakeName_.c_str());
        SetLock(fd_, F_RDLCK, kLifetimeByte, false);
    }
}

} // namespace kvwin
