// The record file's layout: a 16-byte header (magic, maximum, count, number
// of claims) and the claims, 24 bytes each, in host byte order (the record
// never leaves the machine).
#include "sync/semaphore_record.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace kvwin {

namespace {

constexpr uint32_t kMagic = 0x3153564b; // "KVS1"
constexpr size_t kHeaderSize = 16;
constexpr size_t kClaimSize = 24;
constexpr size_t kRecordSize = kHeaderSize + kMaxSemaphoreClaims * kClaimSize;
static_assert(kRecordSize <= 4096, "a record is written in one page");

template <class T> void Put(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof(value));
}

template <class T> T Get(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

bool IsCurrentProcess(const ProcessIdentity& process) {
    return process == CurrentProcess();
}

} // namespace

bool ReadSemaphoreState(int fd, SemaphoreState* state) {
    uint8_t buf[kRecordSize];
    ssize_t size = pread(fd, buf, sizeof(buf), 0);
    if (size < static_cast<ssize_t>(kHeaderSize) || Get<uint32_t>(buf) != kMagic)
        return false;
    state->maximum = Get<int32_t>(buf + 4);
    state->count = Get<int32_t>(buf + 8);
    uint32_t claims = Get<uint32_t>(buf + 12);
    if (state->maximum <= 0 || state->count < 0 || state->count > state->maximum ||
        claims > kMaxSemaphoreClaims ||
        static_cast<size_t>(size) < kHeaderSize + claims * kClaimSize)
        return false;
    state->claims.clear();
    for (uint32_t i = 0; i < claims; ++i) {
        const uint8_t* at = buf + kHeaderSize + i * kClaimSize;
        SemaphoreClaim claim;
        claim.process.pid = Get<int32_t>(at);
        claim.taken = Get<int32_t>(at + 4);
        claim.process.startTime = Get<uint64_t>(at + 8);
        claim.handleId = Get<uint64_t>(at + 16);
        state->claims.push_back(claim);
    }
    return true;
}

bool WriteSemaphoreState(int fd, const SemaphoreState& state) {
    uint8_t buf[kRecordSize] = {};
    size_t claims = std::min(state.claims.size(), kMaxSemaphoreClaims);
    Put<uint32_t>(buf, kMagic);
    Put<int32_t>(buf + 4, state.maximum);
    Put<int32_t>(buf + 8, state.count);
    Put<uint32_t>(buf + 12, static_cast<uint32_t>(claims));
    for (size_t i = 0; i < claims; ++i) {
        uint8_t* at = buf + kHeaderSize + i * kClaimSize;
        const SemaphoreClaim& claim = state.claims[i];
        Put<int32_t>(at, claim.process.pid);
        Put<int32_t>(at + 4, claim.taken);
        Put<uint64_t>(at + 8, claim.process.startTime);
        Put<uint64_t>(at + 16, claim.handleId);
    }
    size_t size = kHeaderSize + claims * kClaimSize;
    return pwrite(fd, buf, size, 0) == static_cast<ssize_t>(size);
}

bool RecoverEndedClaims(SemaphoreState* state) {
    bool changed = false;
    auto& claims = state->claims;
    for (size_t i = 0; i < claims.size();) {
        if (IsCurrentProcess(claims[i].process) || IsProcessAlive(claims[i].process)) {
            ++i;
            continue;
        }
        int64_t count = static_cast<int64_t>(state->count) + claims[i].taken;
        state->count = static_cast<int32_t>(std::min<int64_t>(count, state->maximum));
        claims.erase(claims.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    return changed;
}

void AddClaim(SemaphoreState* state, uint64_t handleId) {
    ProcessIdentity self = CurrentProcess();
    for (SemaphoreClaim& claim : state->claims) {
        if (claim.process == self && claim.handleId == handleId) {
            ++claim.taken;
            return;
        }
    }
    if (state->claims.size() < kMaxSemaphoreClaims)
        state->claims.push_back(SemaphoreClaim{self, handleId, 1});
}

void DropClaims(SemaphoreState* state, uint64_t handleId, int32_t count) {
    ProcessIdentity self = CurrentProcess();
    auto& claims = state->claims;
    // Two passes: this handle's claims, then the process's other handles.
    for (int pass = 0; pass < 2 && count > 0; ++pass) {
        for (size_t i = 0; i < claims.size() && count > 0;) {
            SemaphoreClaim& claim = claims[i];
            if (!(claim.process == self) || (pass == 0) != (claim.handleId == handleId)) {
                ++i;
                continue;
            }
            int32_t dropped = std::min(count, claim.taken);
            claim.taken -= dropped;
            count -= dropped;
            if (claim.taken == 0)
                claims.erase(claims.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
    }
}

void DropHandleClaims(SemaphoreState* state, uint64_t handleId) {
    ProcessIdentity self = CurrentProcess();
    std::erase_if(state->claims, [&](const SemaphoreClaim& claim) {
        return claim.process == self && claim.handleId == handleId;
    });
}

} // namespace kvwin
