// What registry reads found in one store, kept so that a warm read costs no
// SQL: the ids of key paths, the keys known to exist, and values by name (a
// missing value is kept as missing). Every entry was read inside one read
// transaction while the store file's change counter stood at the cache's
// stamp; every committed change of any process moves the counter, so the
// cache is trusted only while the counter still stands there (RegistryDb
// checks it). The cache is bounded: past kMaxEntries it starts again empty,
// and large values are not kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "registry/registry_records.h"

namespace kvwin::registry {

class ReadCache {
  public:
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxValueBytes = 16384;

    // Whether the entries were read at change counter `counter`.
    bool StampedAt(uint32_t counter) const { return stamped_ && stamp_ == counter; }
    // Makes `counter` the stamp; entries of another stamp are dropped.
    void Restamp(uint32_t counter);

    // The id of the key at `foldedPath` (folded names joined by
    // backslashes) below key `base`, kMissingKey when known to be missing;
    // nullptr when not known.
    static constexpr int64_t kMissingKey = -1;
    const int64_t* FindPath(int64_t base, std::string_view foldedPath) const;
    void AddPath(int64_t base, std::string_view foldedPath, int64_t id);

    bool KnowsKey(int64_t id) const { return keys_.count(id) != 0; }
    void AddKey(int64_t id);

    // The value `foldedName` of key `key`: nullptr when not known, an empty
    // optional when known to be missing.
    const std::optional<ValueRecord>* FindValue(int64_t key, std::string_view foldedName) const;
    void AddValue(int64_t key, std::string_view foldedName, std::optional<ValueRecord> value);

  private:
    static std::string EntryKey(int64_t id, std::string_view name);
    void Clear();
    void MakeRoom();

    bool stamped_ = false;
    uint32_t stamp_ = 0;
    std::unordered_map<std::string, int64_t> paths_;
    std::unordered_set<int64_t> keys_;
    std::unordered_map<std::string, std::optional<ValueRecord>> values_;
};

} // namespace kvwin::registry
