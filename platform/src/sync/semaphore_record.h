// The state of one named semaphore, kept in its record file in the machine
// store: the maximum, the count, and who took counts (the claims), so that
// the counts of a process that ended without giving them back can be
// returned. The record is read and written whole, in one page, under the
// record's guard lock (see named_semaphore.cpp), so a process killed at any
// point leaves either the old or the new state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sync/process_identity.h"

namespace kvwin {

struct SemaphoreClaim {
    ProcessIdentity process;
    uint64_t handleId = 0; // which handle of that process waited
    int32_t taken = 0;
};

struct SemaphoreState {
    int32_t maximum = 1;
    int32_t count = 0;
    std::vector<SemaphoreClaim> claims;
};

// As many claims as fit in one page with the header; counts taken beyond
// that are not recorded (and not recovered).
inline constexpr size_t kMaxSemaphoreClaims = 120;

bool ReadSemaphoreState(int fd, SemaphoreState* state);
bool WriteSemaphoreState(int fd, const SemaphoreState& state);

// Returns the counts of claims whose process has ended (up to the
// maximum); true when anything changed.
bool RecoverEndedClaims(SemaphoreState* state);

// Records one count taken by this process through handle `handleId`.
void AddClaim(SemaphoreState* state, uint64_t handleId);

// Forgets up to `count` counts that this process took, those of handle
// `handleId` first.
void DropClaims(SemaphoreState* state, uint64_t handleId, int32_t count);

// Forgets every claim of handle `handleId` of this process.
void DropHandleClaims(SemaphoreState* state, uint64_t handleId);

} // namespace kvwin
